list(APPEND CORE_QML Turnstile/TurnstileSheet.qml)
