list(APPEND CORE_SOURCES ChatView/Who.h ChatView/Who.cpp)
