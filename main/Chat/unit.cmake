list(APPEND CORE_SOURCES
  Chat/Records.h Chat/Records.cpp Chat/RecordFields.h
  Chat/ChatRows.h Chat/ChatRows.cpp
  Chat/StreamLines.h Chat/StreamLines.cpp
  Chat/Chat.h Chat/Chat.cpp Chat/ChatStream.cpp Chat/ChatSend.cpp Chat/ChatActions.cpp)
