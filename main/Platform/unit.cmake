list(APPEND CORE_SOURCES Platform/Http.h Platform/Http.cpp Platform/Await.h)
