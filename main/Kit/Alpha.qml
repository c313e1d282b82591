import QtQuick
import Lumetto

// The alpha badge, always in orange. Its word comes from the caller's text table.
Rectangle {
    id: badge
    property string text

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 2
    radius: 6
    color: Ink.orangeFill

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        font: Ink.mono(11, 0.9)
        color: Ink.orange
    }
}
