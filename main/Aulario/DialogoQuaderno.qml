import Lumetto

// The notebook's name prompt and alerts, one at a time.
AvvisoFinestra {
    avviso: Dialoghi.avviso
}
