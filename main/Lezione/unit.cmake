list(APPEND CORE_SOURCES
  Lezione/Lezione.h Lezione/Lezione.cpp Lezione/LezioneTurni.cpp Lezione/LezioneRisposta.cpp
  Lezione/LezioneDisegno.cpp Lezione/LezioneQuaderno.cpp
  Lezione/Bolle.h Lezione/Bolle.cpp Lezione/Risposta.h Lezione/Risposta.cpp
  Lezione/ErroreLab.h Lezione/Taccuino.h Lezione/Tratti.h Lezione/Tratti.cpp)
list(APPEND CORE_QML Lezione/LezioneView.qml)
