list(APPEND CORE_SOURCES
  Buddy/Buddy.h Buddy/Buddy.cpp
  Buddy/BuddyScheme.h Buddy/BuddyScheme.cpp
  Buddy/BuddyView.h Buddy/BuddyView.cpp)

# The mascot page is served from the resource folder ":/buddy"; its picture, made from the same drawing,
# is ":/lumetto.png". The library is made only after every unit is listed, hence the deferred calls.
set(BUDDY_PAGE_FILES buddy.html buddy.js)
list(TRANSFORM BUDDY_PAGE_FILES PREPEND ${CMAKE_SOURCE_DIR}/buddy/)
cmake_language(EVAL CODE "
  cmake_language(DEFER CALL qt_add_resources lumetto_core buddy_page
                 PREFIX /buddy BASE ${CMAKE_SOURCE_DIR}/buddy FILES ${BUDDY_PAGE_FILES})
  cmake_language(DEFER CALL qt_add_resources lumetto_core buddy_face
                 PREFIX / BASE ${CMAKE_SOURCE_DIR}/buddy FILES ${CMAKE_SOURCE_DIR}/buddy/lumetto.png)")
