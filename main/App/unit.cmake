list(APPEND CORE_SOURCES
  App/QmlModule.h App/Defaults.h App/Defaults.cpp
  App/Setting.h App/Setting.cpp
  App/Ink.h App/Ink.cpp
  App/Cielo.h App/Cielo.cpp
  App/GlassEdge.h App/GlassEdge.cpp
  App/Pixel.h App/Pixel.cpp
  App/Icone.h App/Icone.cpp
  App/Scheda.h App/Scheda.cpp
  App/RootLayout.h App/RootLayout.cpp
  App/Lato.h App/Lato.cpp
  App/LumettoApp.h App/LumettoApp.cpp)
list(APPEND CORE_QML
  App/MainWindow.qml App/Root.qml App/NonDisponibile.qml App/ChatView.qml
  App/Side.qml App/SideFact.qml App/SideLabel.qml App/Schede.qml
  App/Sky.qml App/Glass.qml App/Alpha.qml App/Beta.qml App/Icona.qml)
file(GLOB app_icons RELATIVE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR}/icons/*.svg)
list(APPEND CORE_RESOURCES ${app_icons})
