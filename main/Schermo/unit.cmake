list(APPEND CORE_SOURCES Schermo/Schermo.h Schermo/Schermo.cpp)
