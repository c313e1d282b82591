import QtQuick
import Lumetto

// A small tinted capsule button with an optional symbol before its label.
Item {
    id: capsula
    property string icona
    property string label
    property color tint: Ink.blue
    signal tap()

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 26

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Ink.fade(capsula.tint, 0.12)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Icona {
            anchors.verticalCenter: parent.verticalCenter
            visible: capsula.icona !== ""
            name: capsula.icona
            tint: capsula.tint
            size: 12
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: capsula.label
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: capsula.tint
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: capsula.tap()
    }
}
