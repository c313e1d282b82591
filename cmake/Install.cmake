# `cmake --install build --prefix DIR` (`make install`: ~/.local/lib/lumetto) makes the install folder that
# the self-update replaces as a whole: bin/lumetto, manifest.json (application id and version), the icon
# and the desktop entry. The entry and the icon are also copied where the desktop's menu finds them.
set(LUMETTO_MENU_DIR "" CACHE STRING
    "Data folder the desktop entry and icon are copied to at install time (empty: $XDG_DATA_HOME, else ~/.local/share; \"none\": not copied)")

configure_file(${CMAKE_SOURCE_DIR}/data/manifest.json.in ${CMAKE_BINARY_DIR}/manifest.json @ONLY)
install(TARGETS lumetto lumetto_core RUNTIME DESTINATION bin LIBRARY DESTINATION lib)
install(FILES ${CMAKE_BINARY_DIR}/manifest.json DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/data/lumetto.png DESTINATION share/icons/hicolor/512x512/apps
        RENAME ${LUMETTO_APP_ID}.png)
install(CODE "
  set(LUMETTO_APP_ID \"${LUMETTO_APP_ID}\")
  set(LUMETTO_MENU_DIR \"${LUMETTO_MENU_DIR}\")
  set(LUMETTO_DATA_DIR \"${CMAKE_SOURCE_DIR}/data\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallDesktop.cmake\")
")
