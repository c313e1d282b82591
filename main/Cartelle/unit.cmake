list(APPEND CORE_SOURCES Cartelle/Cartelle.h Cartelle/Cartelle.cpp)
list(APPEND CORE_QML Cartelle/FinderFinestra.qml Cartelle/FinderView.qml)
