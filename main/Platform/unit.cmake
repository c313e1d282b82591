list(APPEND CORE_SOURCES Platform/Http.h Platform/Http.cpp Platform/Await.h Platform/Coperta.h Platform/Coperta.cpp)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
list(APPEND CORE_LIBS PkgConfig::XCB)
