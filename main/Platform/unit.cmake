list(APPEND CORE_SOURCES Platform/Http.h Platform/Http.cpp Platform/Await.h)
list(APPEND CORE_SOURCES Platform/Portale.h Platform/Portale.cpp Platform/Browser.h Platform/Browser.cpp)
