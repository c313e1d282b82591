import QtQuick
import Lumetto

// The offers under the last answer: tell me more (sent like typed text) and go deeper.
FilaChip {
    id: riga
    objectName: "offer"
    property var entry
    property var thread
    width: Math.min(implicitWidth, riga.thread ? riga.thread.column : implicitWidth)
    Chip {
        objectName: "moreChip"
        visible: riga.entry.more !== ""
        text: riga.entry.more
        onTap: riga.thread.say(riga.entry.more)
    }
    Chip {
        objectName: "deepChip"
        visible: riga.entry.deepChip !== ""
        text: riga.entry.deepChip
        color: Ink.violet
        onTap: riga.thread.model.deeper(riga.entry.ident)
    }
}
