# The overlay's marks: their geometry and the painted item.
list(APPEND CORE_SOURCES SchermoDisegno/Forme.h SchermoDisegno/Forme.cpp SchermoDisegno/Disegno.h
                         SchermoDisegno/Disegno.cpp)
list(APPEND CORE_QML SchermoDisegno/Overlay.qml)
