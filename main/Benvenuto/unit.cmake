list(APPEND CORE_SOURCES
  Benvenuto/BenvenutoFinestra.h Benvenuto/BenvenutoFinestra.cpp
  Benvenuto/BenvenutoStato.h Benvenuto/BenvenutoStato.cpp
  Benvenuto/Effetti.h Benvenuto/Effetti.cpp
  Benvenuto/Sfocato.h Benvenuto/Sfocato.cpp)
list(APPEND CORE_QML Benvenuto/Benvenuto.qml)
