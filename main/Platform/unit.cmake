list(APPEND CORE_SOURCES Platform/Http.h Platform/Http.cpp Platform/Await.h)
# The global shortcut: a key grab on the X11 root window through Qt's xcb connection.
pkg_check_modules(XCB_KEYS REQUIRED IMPORTED_TARGET xcb xcb-keysyms x11)
list(APPEND CORE_SOURCES Platform/TastoGlobale.h Platform/TastoGlobale.cpp Platform/Istanza.h Platform/Istanza.cpp
  Platform/Compositore.h Platform/Compositore.cpp)
target_link_libraries(lumetto_core PUBLIC PkgConfig::XCB_KEYS)
