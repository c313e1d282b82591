list(APPEND CORE_SOURCES Platform/Http.h Platform/Http.cpp Platform/Await.h Platform/Coperta.h Platform/Coperta.cpp)
list(APPEND CORE_SOURCES Platform/Portale.h Platform/Portale.cpp Platform/Browser.h Platform/Browser.cpp
                         Platform/Canale.h)
# The desktop around the screen helper: X11 (EWMH, XComposite) and AT-SPI 2.
list(APPEND CORE_SOURCES Platform/Desktop.h Platform/DesktopX11.cpp Platform/Atspi.cpp
                         Platform/Graphemes.h)
pkg_check_modules(XCBCOMP REQUIRED IMPORTED_TARGET GLOBAL xcb xcb-composite)
pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET GLOBAL atspi-2 gobject-2.0)
target_link_libraries(lumetto_core PUBLIC Qt6::Concurrent Qt6::DBus PRIVATE PkgConfig::XCBCOMP PkgConfig::ATSPI)
# The global shortcut: a key grab on the X11 root window through Qt's xcb connection.
pkg_check_modules(XCB_KEYS REQUIRED IMPORTED_TARGET xcb xcb-keysyms x11)
list(APPEND CORE_SOURCES Platform/TastoGlobale.h Platform/TastoGlobale.cpp Platform/Istanza.h Platform/Istanza.cpp
  Platform/Compositore.h Platform/Compositore.cpp)
target_link_libraries(lumetto_core PUBLIC PkgConfig::XCB_KEYS)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
target_link_libraries(lumetto_core PRIVATE PkgConfig::XCB)
# Mouse presses anywhere on the screen (XInput2), for the screen helper's automatic "done".
pkg_check_modules(XCBXI REQUIRED IMPORTED_TARGET GLOBAL xcb-xinput)
list(APPEND CORE_SOURCES Platform/Clic.h Platform/Clic.cpp)
target_link_libraries(lumetto_core PRIVATE PkgConfig::XCBXI)
