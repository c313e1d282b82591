import QtQuick
import QtQuick.Layouts
import Lumetto

// The study sidebar: a placeholder with the Home and Library rows until the study workspace lands.
ColumnLayout {
    objectName: "aularioLato"
    spacing: 3

    SideFact {
        objectName: "home"
        Layout.fillWidth: true
        text: "Home"
        strong: Quaderno.vista === "benvenuto"
        onClicked: {
            Quaderno.vista = "benvenuto"
            Quaderno.aperto = undefined
        }
    }
    SideFact {
        objectName: "libreria"
        Layout.fillWidth: true
        text: L.s("Library", "Libreria")
        strong: Quaderno.vista === "libreria"
        onClicked: {
            Quaderno.vista = "libreria"
            Quaderno.aperto = undefined
        }
    }
    SideLabel {
        Layout.fillWidth: true
        text: L.s("Your files", "I tuoi file")
    }
}
