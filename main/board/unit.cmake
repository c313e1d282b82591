# The lesson board: elements laid out into panels, formulas, paragraphs, the board's models and views.
list(APPEND CORE_SOURCES
  board/Vignetta.h board/Vignetta.cpp board/Impagina.h board/Impagina.cpp board/Tex.h board/Tex.cpp
  board/Paragrafo.h board/Paragrafo.cpp board/Strato.h board/Strato.cpp board/Lavagna.h board/Lavagna.cpp
  board/Lettere.h board/Lettere.cpp board/Fotografia.h board/Fotografia.cpp)
list(APPEND CORE_QML board/Lavagna.qml board/VignettaView.qml board/PezzoView.qml board/ParagrafoView.qml
  board/FotoTonda.qml)
