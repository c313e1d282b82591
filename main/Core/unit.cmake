list(APPEND CORE_SOURCES
  Core/Singleton.h Core/QmlModule.h
  Core/Defaults.h Core/Defaults.cpp
  Core/Address.h Core/Address.cpp
  Core/Setting.h Core/Setting.cpp
  Core/Finestre.h Core/Finestre.cpp
  Core/LettoreJson.h Core/LettoreJson.cpp
  Core/Words.h Core/L.h Core/L.cpp
  Core/Utilizzo.h Core/Utilizzo.cpp)
list(APPEND CORE_QML Core/L.qml)
list(APPEND CORE_QML_SINGLETONS Core/L.qml)
