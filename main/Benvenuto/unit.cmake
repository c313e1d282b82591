list(APPEND CORE_SOURCES Benvenuto/BenvenutoFinestra.h Benvenuto/BenvenutoFinestra.cpp)
list(APPEND CORE_QML Benvenuto/Benvenuto.qml)
