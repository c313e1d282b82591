import QtQuick
import Lumetto

// The "BETA" badge, in the tint of its surroundings.
Rectangle {
    id: badge
    property color tint: Ink.blue

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 2
    radius: 6
    color: Qt.rgba(badge.tint.r, badge.tint.g, badge.tint.b, 0.1)

    Text {
        id: label
        anchors.centerIn: parent
        text: "BETA"
        font: Ink.mono(11, 0.9)
        color: badge.tint
    }
}
