list(APPEND CORE_SOURCES Lezione/Lezione.h Lezione/Lezione.cpp)
