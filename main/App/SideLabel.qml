import QtQuick
import QtQuick.Layouts
import Lumetto

// A section caption of the sidebars: the text in capitals, then a hairline fading out to the right.
Item {
    id: caption
    property string text

    objectName: "caption"
    implicitHeight: row.implicitHeight + 14 + 4

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 14
        spacing: 8

        Text {
            text: caption.text.toUpperCase()
            font: Ink.mono(10.5, 0.8)
            color: Ink.muted
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Ink.hairline }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }
}
