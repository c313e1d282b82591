list(APPEND CORE_SOURCES
  Impostazioni/Aspetto.h Impostazioni/Aspetto.cpp
  Impostazioni/Impostazioni.h Impostazioni/Impostazioni.cpp
  Impostazioni/Scorciatoia.h Impostazioni/Scorciatoia.cpp
  Impostazioni/RegistraTasti.h Impostazioni/RegistraTasti.cpp
  Impostazioni/Segnalazione.h Impostazioni/Segnalazione.cpp)
list(APPEND CORE_QML Impostazioni/ImpostazioniWindow.qml)
