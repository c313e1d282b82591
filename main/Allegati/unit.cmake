list(APPEND CORE_SOURCES
  Allegati/Leggi.h Allegati/Leggi.cpp
  Allegati/Allegati.h Allegati/Allegati.cpp
  Allegati/Registratore.h Allegati/Registratore.cpp)
# PDF text through QtPdf, Word and PowerPoint members through libzip, recording through QtMultimedia.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
target_link_libraries(lumetto_core PUBLIC Qt6::Pdf Qt6::Multimedia Qt6::Concurrent PRIVATE PkgConfig::LIBZIP)
