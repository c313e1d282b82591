list(APPEND CORE_SOURCES Studio/LabWeb.h Studio/LabWeb.cpp Studio/Codice.h Studio/Codice.cpp)
list(APPEND CORE_QML Studio/IDE.qml Studio/CodiceView.qml)
