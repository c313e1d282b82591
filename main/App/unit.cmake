list(APPEND CORE_SOURCES
  App/Scheda.h App/Scheda.cpp
  App/RootLayout.h App/RootLayout.cpp
  App/Lato.h App/Lato.cpp
  App/LumettoApp.h App/LumettoApp.cpp)
list(APPEND CORE_QML
  App/MainWindow.qml App/Root.qml App/NonDisponibile.qml
  App/Side.qml App/SideFact.qml App/SideLabel.qml App/Schede.qml)
