import Lumetto

// The self-update's alert: the message, the detail (release notes come from the server: plain text) and
// the buttons of the alert on show, the first one the default.
AvvisoFinestra {
    avviso: Aggiorna.avviso
}
