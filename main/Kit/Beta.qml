import QtQuick
import Lumetto

// The beta badge, in the tint of its surroundings. Its word comes from the caller's text table.
Rectangle {
    id: badge
    property string text
    property color tint: Ink.blue

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 2
    radius: 6
    color: Ink.fade(badge.tint, 0.1)

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        font: Ink.mono(11, 0.9)
        color: badge.tint
    }
}
