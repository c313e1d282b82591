import QtQuick
import QtQuick.Controls.Basic
import Lumetto

// A small round action button beside a bubble.
Item {
    id: tastino
    property string icona
    property string aiuto
    signal tap()

    width: 26
    height: 26

    Rectangle {
        anchors.fill: parent
        radius: 13
        color: Ink.vetro(0.5, Ink.scuro)
    }
    Icona {
        anchors.centerIn: parent
        name: tastino.icona
        tint: Ink.muted
        size: 13
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tastino.tap()
    }
    ToolTip.visible: area.containsMouse && tastino.aiuto !== ""
    ToolTip.text: tastino.aiuto
    ToolTip.delay: 600
}
