list(APPEND CORE_SOURCES Aulario/Verde.h Aulario/Verde.cpp Aulario/Quaderno.h Aulario/Quaderno.cpp)
list(APPEND CORE_QML Aulario/AularioView.qml Aulario/AularioLato.qml)
