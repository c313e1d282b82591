list(APPEND CORE_SOURCES Aggiorna/Aggiorna.h Aggiorna/Aggiorna.cpp)
