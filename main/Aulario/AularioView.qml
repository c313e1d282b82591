import QtQuick
import QtQuick.Layouts
import Lumetto

// The study tab's workspace column: a placeholder until the study workspace lands.
Item {
    objectName: "aularioView"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 10

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: L.aulario
            font: Ink.mark(30)
            color: Ink.ink
        }
        Alpha {
            Layout.alignment: Qt.AlignHCenter
            text: L.alphaBadge
        }
    }
}
