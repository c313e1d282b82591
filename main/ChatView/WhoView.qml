import QtQuick
import Lumetto

// The chat header: the mascot, the name with its beta badge and what the assistant is doing. The mascot
// gets the assistant's state and its backdrop (deep in a deep dive, night on a dark appearance) when the
// header appears and on every change.
Column {
    id: who
    spacing: 6
    topPadding: 20
    bottomPadding: 4

    // The layout keeps a 104-point slot; the mascot's page keeps its 176 points, centred on it.
    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 104
        height: 104
        z: 1
        BuddyView {
            objectName: "buddy"
            x: -36
            y: -33
            width: 176
            height: 176
            stato: Who.stato
            deep: Who.deep
            notte: Ink.scuro
        }
    }

    Glass {
        anchors.horizontalCenter: parent.horizontalCenter
        width: pill.implicitWidth + 44
        height: pill.implicitHeight + 8
        radius: height / 2
        Row {
            id: pill
            anchors.centerIn: parent
            spacing: 0
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: L.lumetto
                textFormat: Text.PlainText
                font: Ink.mark(15)
                color: Ink.ink
            }
            Item {
                width: 7
                height: 1
            }
            Beta {
                objectName: "whoBeta"
                tint: who.palette.highlight
                anchors.verticalCenter: parent.verticalCenter
                text: L.betaBadge
            }
        }
    }

    Text {
        objectName: "activity"
        anchors.horizontalCenter: parent.horizontalCenter
        height: 16
        text: Who.stateLine
        textFormat: Text.PlainText
        font: Ink.mono(11, 0.7)
        color: Ink.muted
    }
}
