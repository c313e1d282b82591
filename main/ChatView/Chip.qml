import QtQuick
import Lumetto

// One quick-reply capsule: the label on a glossy gradient with a thin edge and a soft shadow. The caller
// decides what a tap does.
Item {
    id: chip
    property string text
    property color color: Ink.chipLabel
    signal tap()

    implicitWidth: label.implicitWidth + 30
    implicitHeight: 34

    Sagoma {
        x: 0
        y: 2
        width: chip.width
        height: chip.height
        radii: [chip.height / 2, chip.height / 2, chip.height / 2, chip.height / 2]
        fill: Ink.chipShadow
    }
    Sagoma {
        anchors.fill: parent
        radii: [chip.height / 2, chip.height / 2, chip.height / 2, chip.height / 2]
        stops: [0, Ink.chipTop, 0.48, Ink.chipUpper, 0.52, Ink.chipLower, 1, Ink.chipBottom]
        stroke: Ink.chipEdge
        strokeWidth: 1
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: Font.Medium
        color: chip.color
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.tap()
    }
}
