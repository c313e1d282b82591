list(APPEND CORE_SOURCES Buddy/Buddy.h Buddy/Buddy.cpp)
