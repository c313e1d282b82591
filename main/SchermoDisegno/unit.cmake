# The overlay: the marks, their geometry and the window that paints them.
list(APPEND CORE_SOURCES SchermoDisegno/Segno.h SchermoDisegno/Segno.cpp
                         SchermoDisegno/Forme.h SchermoDisegno/Forme.cpp
                         SchermoDisegno/Disegno.h SchermoDisegno/Disegno.cpp)
