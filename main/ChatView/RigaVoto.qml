import QtQuick
import Lumetto

// The rating row under the last answer: thumbs up and down, and the star inside a deep dive.
Row {
    id: riga
    objectName: "rating"
    property var entry
    property var thread
    spacing: 2
    leftPadding: 6
    Rate {
        objectName: "up"
        toggle: riga.entry.up
        help: L.good
        onTap: riga.thread.model.rate(riga.entry.ident, 1)
    }
    Rate {
        objectName: "down"
        toggle: riga.entry.down
        help: L.bad
        onTap: riga.thread.model.rate(riga.entry.ident, -1)
    }
    Rate {
        objectName: "star"
        visible: riga.entry.star !== undefined
        toggle: riga.entry.star ?? ({ icon: "", on: false })
        starred: true
        help: L.star
        onTap: riga.thread.model.star(riga.entry.ident)
    }
}
