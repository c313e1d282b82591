list(APPEND CORE_SOURCES
  ChatView/Who.h ChatView/Who.cpp
  ChatView/TestoChat.h ChatView/TestoChat.cpp
  ChatView/ThreadModel.h ChatView/ThreadModel.cpp
  ChatView/ApriFile.h ChatView/ApriFile.cpp
  ChatView/ChatScreen.h ChatView/ChatScreen.cpp
  ChatView/Sagoma.h ChatView/Sagoma.cpp)
list(APPEND CORE_QML
  ChatView/ChatView.qml ChatView/WhoView.qml ChatView/Thread.qml ChatView/Bubble.qml
  ChatView/AzioniBolla.qml ChatView/Tastino.qml ChatView/Chip.qml ChatView/Chips.qml ChatView/Dots.qml
  ChatView/Rate.qml ChatView/FilaChip.qml ChatView/ChipRiga.qml ChatView/TestoBolla.qml ChatView/TestoMessaggio.qml ChatView/Capsula.qml ChatView/Riga.qml
  ChatView/RigaTesto.qml ChatView/RigaVuota.qml ChatView/RigaChips.qml ChatView/RigaOfferta.qml ChatView/RigaVoto.qml)
target_link_libraries(lumetto_core PUBLIC ICU::i18n ICU::uc Qt6::Multimedia)
