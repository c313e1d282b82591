list(APPEND CORE_SOURCES
  Aggiorna/Installazione.h Aggiorna/Installazione.cpp
  Aggiorna/Aggiorna.h Aggiorna/Aggiorna.cpp)
list(APPEND CORE_QML Aggiorna/AggiornaAvviso.qml)
# Update archives: zip members through libzip, signatures through libsodium.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
target_link_libraries(lumetto_core PRIVATE PkgConfig::LIBZIP PkgConfig::SODIUM)
target_compile_definitions(lumetto_core PRIVATE LUMETTO_APP_ID="${LUMETTO_APP_ID}")
