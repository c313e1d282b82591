list(APPEND CORE_SOURCES
  Kit/Ink.h Kit/Ink.cpp
  Kit/Cielo.h Kit/Cielo.cpp
  Kit/GlassEdge.h Kit/GlassEdge.cpp
  Kit/Lampeggio.h Kit/Lampeggio.cpp
  Kit/Pixel.h Kit/Pixel.cpp
  Kit/Simboli.h Kit/Simboli.cpp
  Kit/Pillole.h Kit/Pillole.cpp
  Kit/Molle.h Kit/Molle.cpp
  Kit/Collegamenti.h Kit/Collegamenti.cpp
  Kit/Spento.h Kit/Spento.cpp
  Kit/SceltaFile.h Kit/SceltaFile.cpp)
list(APPEND CORE_QML Kit/Sky.qml Kit/Glass.qml Kit/Alpha.qml Kit/Beta.qml Kit/Icona.qml
  Kit/Pillola.qml Kit/GlassArea.qml Kit/Molla.qml)
file(GLOB kit_icons RELATIVE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR}/icons/*.svg)
list(APPEND CORE_RESOURCES ${kit_icons})
# The awaitable alert and its window, shared by the self-update and the notebook.
list(APPEND CORE_SOURCES Kit/Avviso.h Kit/Avviso.cpp)
list(APPEND CORE_QML Kit/AvvisoFinestra.qml)
