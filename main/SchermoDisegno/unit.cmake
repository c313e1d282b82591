# The overlay: the marks' geometry and the window that paints them.
list(APPEND CORE_SOURCES SchermoDisegno/Forme.h SchermoDisegno/Forme.cpp SchermoDisegno/Disegno.h
                         SchermoDisegno/Disegno.cpp)
