list(APPEND CORE_SOURCES Schermo/Schermo.h Schermo/Schermo.cpp Schermo/Passo.h Schermo/Passo.cpp
                         Schermo/Smista.h Schermo/Smista.cpp Schermo/SchermoFinestre.cpp)
