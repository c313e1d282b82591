import QtQuick
import Lumetto

// The typing indicator: three dots that rise and brighten one after the other, in a small bubble.
Item {
    id: dots
    implicitWidth: row.implicitWidth + 30
    implicitHeight: row.implicitHeight + 26

    Sagoma {
        anchors.fill: parent
        radii: [20, 20, 20, 7]
        fill: Ink.glassStrong
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Repeater {
            model: 3
            Item {
                id: dot
                required property int index
                property real phase: 0.35
                width: 7
                height: 7
                Rectangle {
                    width: 7
                    height: 7
                    radius: 3.5
                    color: Ink.typingDot
                    opacity: dot.phase
                    y: -3 * (dot.phase - 0.35) / 0.65
                }
                SequentialAnimation {
                    running: dot.visible // a hidden indicator runs nothing
                    loops: Animation.Infinite
                    PauseAnimation { duration: 150 * dot.index }
                    NumberAnimation { target: dot; property: "phase"; to: 1; duration: 400; easing.type: Easing.InOutQuad }
                    NumberAnimation { target: dot; property: "phase"; to: 0.35; duration: 400; easing.type: Easing.InOutQuad }
                    PauseAnimation { duration: 300 - 150 * dot.index }
                }
            }
        }
    }
}
