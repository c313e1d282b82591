import QtQuick
import Lumetto

// The "ALPHA" badge, always in the study workspace's orange.
Rectangle {
    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 2
    radius: 6
    color: Qt.rgba(0.94, 0.47, 0.12, 0.14)

    Text {
        id: label
        anchors.centerIn: parent
        text: "ALPHA"
        font: Ink.mono(11, 0.9)
        color: Verde.arancio
    }
}
