list(APPEND CORE_SOURCES Turnstile/Turnstile.h Turnstile/Turnstile.cpp)
list(APPEND CORE_QML Turnstile/TurnstileSheet.qml Turnstile/TurnstileWeb.qml)
