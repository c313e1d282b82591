list(APPEND CORE_SOURCES
  Core/Singleton.h Core/QmlModule.h
  Core/Defaults.h Core/Defaults.cpp
  Core/Address.h Core/Address.cpp
  Core/Setting.h Core/Setting.cpp
  Core/Finestre.h Core/Finestre.cpp)
