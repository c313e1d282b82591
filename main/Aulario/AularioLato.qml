import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The study sidebar: New, Home, Library, the recent files, today's review, what the student knows and
// the row that brings the files panel back. Every section comes from LatoAulario.
ColumnLayout {
    id: lato
    objectName: "aularioLato"
    spacing: 3

    // On screen: visible in a shown window. The files panel and the refresh follow it.
    readonly property bool inVista: visible && Window.window !== null && Window.window.visible
    property bool contato: false
    function segui() {
        if (inVista === contato)
            return
        contato = inVista
        if (contato)
            LatoAulario.appare()
        else
            LatoAulario.scompare()
    }
    onInVistaChanged: segui()
    Component.onCompleted: segui()
    Component.onDestruction: if (contato) LatoAulario.scompare()

    // One row: the badge, the label, the whole row clickable.
    component Riga: AbstractButton {
        id: riga
        property string tipo
        property bool primo: false
        property bool corrente: false
        // The New button's look, for a highlighted first row.
        readonly property Gradient fondoPrimo: Gradient {
            GradientStop { position: 0; color: Verde.viola }
            GradientStop { position: 1; color: Verde.verde }
        }

        Layout.fillWidth: true
        implicitHeight: Math.max(34, contentItem.implicitHeight)
        leftPadding: 8
        rightPadding: 8
        background: Rectangle {
            radius: 11
            color: riga.corrente ? Ink.vetro(0.5, Ink.scuro) : "transparent"
            gradient: riga.primo ? riga.fondoPrimo : null
        }
        contentItem: RowLayout {
            spacing: 9
            AularioIcona {
                tipo: riga.tipo
                primo: riga.primo
            }
            Text {
                Layout.fillWidth: true
                text: riga.text
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: riga.primo ? Font.DemiBold : Font.Normal
                color: riga.primo ? Ink.onAccent : (riga.corrente ? Ink.ink : Ink.ink2)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    AbstractButton {
        id: nuovo
        objectName: "nuovo"
        Layout.fillWidth: true
        implicitHeight: 34
        leftPadding: 8
        rightPadding: 8
        background: Rectangle {
            radius: 11
            gradient: Gradient {
                GradientStop { position: 0; color: Verde.viola }
                GradientStop { position: 1; color: Verde.verde }
            }
        }
        contentItem: RowLayout {
            spacing: 9
            Item {
                implicitWidth: 24
                implicitHeight: 24
                Icona {
                    anchors.centerIn: parent
                    name: "plus"
                    size: 12
                    tint: Ink.onAccent
                }
            }
            Text {
                Layout.fillWidth: true
                text: L.nuovoMenu
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Ink.onAccent
            }
        }
        onClicked: menuNuovo.popup(nuovo, 0, nuovo.height)

        Menu {
            id: menuNuovo
            objectName: "menuNuovo"
            MenuItem {
                objectName: "nuovaLezione"
                text: L.nuovaLezione
                onTriggered: Quaderno.lezione("")
            }
            MenuItem {
                objectName: "nuoviAppunti"
                text: L.nuoviAppunti
                onTriggered: LatoAulario.nuovo("appunti")
            }
            MenuItem {
                objectName: "nuovoCodice"
                text: L.nuovoCodice
                onTriggered: LatoAulario.nuovo("codice")
            }
        }
    }

    Riga {
        objectName: "home"
        tipo: "home"
        text: L.home
        corrente: Quaderno.vista === "benvenuto"
        onClicked: Lato.mostraVista("benvenuto")
    }
    Riga {
        objectName: "libreria"
        tipo: "libreria"
        text: L.library
        corrente: Quaderno.vista === "libreria"
        onClicked: Lato.mostraVista("libreria")
    }

    SideLabel {
        Layout.fillWidth: true
        visible: LatoAulario.recenti.length > 0
        text: L.recenti
    }
    Repeater {
        objectName: "recenti"
        model: LatoAulario.recenti
        Riga {
            required property var modelData
            tipo: modelData.tipo
            text: modelData.testo
            corrente: modelData.corrente
            onClicked: LatoAulario.apri(modelData.nome)
        }
    }

    SideLabel {
        Layout.fillWidth: true
        visible: LatoAulario.ripassi.length > 0
        text: L.daRipassare
    }
    Repeater {
        objectName: "ripassi"
        model: LatoAulario.ripassi
        Riga {
            required property var modelData
            tipo: "ripasso"
            text: modelData.testo
            onClicked: Quaderno.lezione(modelData.domanda)
        }
    }

    SideLabel {
        Layout.fillWidth: true
        visible: LatoAulario.sapere.length > 0
        text: L.cosaSai
    }
    Repeater {
        objectName: "sapere"
        model: LatoAulario.sapere
        RowLayout {
            id: concetto
            required property var modelData
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 3
            Layout.bottomMargin: 3
            spacing: 8
            Text {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: concetto.modelData.concetto
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Ink.ink2
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                implicitWidth: 46
                implicitHeight: 6
                radius: 3
                color: Ink.fade(Ink.ink, 0.08)
                Rectangle {
                    width: concetto.modelData.larghezza
                    height: parent.height
                    radius: 3
                    color: concetto.modelData.debole ? Verde.debole : Verde.verde
                }
            }
            HoverHandler {
                id: sopra
            }
            ToolTip.visible: sopra.hovered
            ToolTip.text: concetto.modelData.aiuto
        }
    }

    SideLabel {
        Layout.fillWidth: true
        text: L.yourFiles
    }
    Riga {
        objectName: "finder"
        tipo: "cartella"
        text: L.apriFinder
        onClicked: LatoAulario.finder()
    }
}
