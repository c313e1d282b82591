import QtQuick
import Lumetto

// A file as a chip inside a bubble: a dark box with its kind, its name and a second line. A chip that
// can be opened says so with `tap`.
Item {
    id: riga
    property var caption: ({})
    property color foreground: Ink.ink
    property bool clickable: false
    // The widest the chip may be: a long name is cut to fit.
    property real room: 348
    signal tap()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        spacing: 10

        Rectangle {
            width: 38
            height: 38
            radius: 9
            color: Ink.fileBox
            Text {
                anchors.centerIn: parent
                text: riga.caption.icon ?? ""
                textFormat: Text.PlainText
                font: Ink.mono(10.5)
                color: Ink.onAccent
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text {
                text: riga.caption.title ?? ""
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: riga.foreground
                elide: Text.ElideRight
                width: Math.min(implicitWidth, riga.room - 48)
            }
            Text {
                visible: text !== ""
                text: riga.caption.sub ?? ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                opacity: 0.7
                color: riga.foreground
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        visible: riga.clickable
        cursorShape: Qt.PointingHandCursor
        onClicked: riga.tap()
    }
}
