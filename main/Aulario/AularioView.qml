import QtQuick
import QtQuick.Layouts
import Lumetto

// The study tab's workspace column: the notes editor on an open notes file; a placeholder for the other
// screens until the study workspace lands.
Item {
    objectName: "aularioView"

    Loader {
        anchors.fill: parent
        active: Quaderno.vista === "appunti"
        sourceComponent: Appunti {}
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 10
        visible: Quaderno.vista !== "appunti"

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
