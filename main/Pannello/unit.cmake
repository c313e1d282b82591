# The screen helper's floating panel: its thread, what it decides, its view and window.
list(APPEND CORE_SOURCES Pannello/Cronologia.h Pannello/Cronologia.cpp Pannello/Pannello.h Pannello/Pannello.cpp)
list(APPEND CORE_QML Pannello/PannelloFinestra.qml Pannello/Maniglia.qml)
