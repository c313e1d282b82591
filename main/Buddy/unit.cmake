list(APPEND CORE_SOURCES
  Buddy/Buddy.h Buddy/Buddy.cpp Buddy/CallText.h Buddy/CallText.cpp
  Buddy/BuddyScheme.h Buddy/BuddyScheme.cpp
  Buddy/BuddyView.h Buddy/BuddyView.cpp)

# The mascot page is served from the resource folder ":/buddy"; its picture, made from the same drawing,
# is ":/lumetto.png".
set(BUDDY_PAGE_FILES buddy.html buddy.js)
list(TRANSFORM BUDDY_PAGE_FILES PREPEND ${CMAKE_SOURCE_DIR}/buddy/)
qt_add_resources(lumetto_core buddy_page PREFIX /buddy BASE ${CMAKE_SOURCE_DIR}/buddy FILES ${BUDDY_PAGE_FILES})
qt_add_resources(lumetto_core buddy_face PREFIX / BASE ${CMAKE_SOURCE_DIR}/buddy
                 FILES ${CMAKE_SOURCE_DIR}/buddy/lumetto.png)
