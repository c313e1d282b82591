import QtQuick
import Lumetto

// The offers under the last answer: tell me more (sent like typed text) and go deeper.
Row {
    id: riga
    objectName: "offer"
    property var entry
    property var thread
    spacing: 6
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
