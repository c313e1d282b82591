import QtQuick
import Lumetto

// Quick replies or the starters: a tap sends the chip's text through the thread. The row keeps to the
// column and scrolls sideways when its chips are wider.
Chips {
    id: riga
    property var entry
    property var thread
    width: Math.min(implicitWidth, riga.thread ? riga.thread.column : implicitWidth)
    options: riga.entry.options
    onSay: (text) => riga.thread.say(text)
}
