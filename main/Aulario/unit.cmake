list(APPEND CORE_SOURCES
  Aulario/Verde.h Aulario/Verde.cpp
  Aulario/Records.h Aulario/Records.cpp
  Aulario/FileTipo.h Aulario/FileTipo.cpp
  Aulario/ErroreLab.h
  Aulario/Dialoghi.h Aulario/Dialoghi.cpp
  Aulario/Quaderno.h Aulario/Quaderno.cpp Aulario/QuadernoFile.cpp Aulario/QuadernoAiuta.cpp)
list(APPEND CORE_QML Aulario/AularioView.qml Aulario/AularioLato.qml Aulario/AularioIcona.qml
  Aulario/DialogoQuaderno.qml)
