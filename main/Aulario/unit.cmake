list(APPEND CORE_SOURCES
  Aulario/Verde.h Aulario/Verde.cpp
  Aulario/RecordsQuaderno.h Aulario/RecordsQuaderno.cpp
  Aulario/FileTipo.h Aulario/FileTipo.cpp
  Aulario/Dialoghi.h Aulario/Dialoghi.cpp
  Aulario/Quaderno.h Aulario/Quaderno.cpp Aulario/QuadernoFile.cpp Aulario/QuadernoAiuta.cpp
  Aulario/QuadernoFonte.cpp Aulario/LatoAulario.h Aulario/LatoAulario.cpp
  Aulario/Colonna.h Aulario/Colonna.cpp
  Aulario/Ortografia.h Aulario/Ortografia.cpp
  Aulario/TestoMostrato.h Aulario/TestoMostrato.cpp
  Aulario/AppuntiTesto.h Aulario/AppuntiTesto.cpp)
list(APPEND CORE_QML Aulario/AularioView.qml Aulario/AularioLato.qml Aulario/AularioIcona.qml
  Aulario/DialogoQuaderno.qml Aulario/Appunti.qml Aulario/AppuntiProposta.qml)
# Spell checking of notes.
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET GLOBAL hunspell)
target_link_libraries(lumetto_core PRIVATE PkgConfig::HUNSPELL)
