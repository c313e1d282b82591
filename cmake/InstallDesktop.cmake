# Run by `cmake --install`: writes the desktop entry for the installed program into the install folder
# and copies it and the icon into the menu's data folder.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
# The program's path as one quoted argument of Exec: \ " ` $ escaped inside the quotes, then every
# backslash doubled, as the desktop entry's string escaping asks.
set(exe "${CMAKE_INSTALL_PREFIX}/bin/lumetto")
string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" exe "${exe}")
string(REPLACE "\\" "\\\\" exe "${exe}")
set(LUMETTO_EXE "${exe}")
configure_file("${LUMETTO_DATA_DIR}/lumetto.desktop.in" "${prefix}/share/applications/${LUMETTO_APP_ID}.desktop" @ONLY)
message(STATUS "Installing: ${prefix}/share/applications/${LUMETTO_APP_ID}.desktop")

set(menu "${LUMETTO_MENU_DIR}")
if(menu STREQUAL "")
  set(menu "$ENV{XDG_DATA_HOME}")
  if(menu STREQUAL "")
    set(menu "$ENV{HOME}/.local/share")
  endif()
endif()
if(NOT menu STREQUAL "none")
  file(INSTALL "${prefix}/share/applications/${LUMETTO_APP_ID}.desktop" DESTINATION "${menu}/applications")
  file(INSTALL "${prefix}/share/icons/hicolor/512x512/apps/${LUMETTO_APP_ID}.png"
       DESTINATION "${menu}/icons/hicolor/512x512/apps")
endif()
