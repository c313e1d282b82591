list(APPEND CORE_SOURCES App/Defaults.h App/Defaults.cpp)
list(APPEND CORE_QML App/ThreadWindow.qml)
