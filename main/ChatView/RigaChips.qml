import QtQuick
import Lumetto

// Quick replies or the starters: a tap sends the chip's text through the thread.
Chips {
    id: riga
    property var entry
    property var thread
    options: riga.entry.options
    onSay: (text) => riga.thread.say(text)
}
