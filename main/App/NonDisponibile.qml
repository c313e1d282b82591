import QtQuick
import QtQuick.Layouts
import Lumetto

// The study tab while the lesson server is off.
Item {
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(380, parent.width - 32)
        spacing: 8

        Icona {
            Layout.alignment: Qt.AlignHCenter
            name: "moon.zzz"
            size: 34
            tint: Ink.muted
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: L.unavailable
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Ink.ink
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: L.unavailableWhy
            font.pixelSize: 14
            color: Ink.muted
            wrapMode: Text.Wrap
        }
    }
}
