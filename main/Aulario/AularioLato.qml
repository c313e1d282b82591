import QtQuick
import QtQuick.Layouts
import Lumetto

// The study sidebar: a placeholder with a new-notes row and the Home and Library rows until the study
// workspace lands.
ColumnLayout {
    objectName: "aularioLato"
    spacing: 3

    SideFact {
        objectName: "nuoviAppunti"
        Layout.fillWidth: true
        icona: "plus"
        text: L.nuoviAppunti
        onClicked: Quaderno.chiediNuovo("appunti")
    }
    SideFact {
        objectName: "home"
        Layout.fillWidth: true
        text: L.home
        strong: Quaderno.vista === "benvenuto"
        onClicked: Lato.mostraVista("benvenuto")
    }
    SideFact {
        objectName: "libreria"
        Layout.fillWidth: true
        text: L.library
        strong: Quaderno.vista === "libreria"
        onClicked: Lato.mostraVista("libreria")
    }
    SideLabel {
        Layout.fillWidth: true
        text: L.yourFiles
    }
}
