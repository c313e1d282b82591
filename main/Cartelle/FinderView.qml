import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The list of the files panel: every notebook file grouped by folder; a click opens a file, the context
// menu offers what its kind allows, and a name dragged onto the lesson attaches the file.
ScrollView {
    id: vista
    objectName: "finderView"
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    contentWidth: availableWidth
    Component.onCompleted: Cartelle.aggiorna()

    component Riga: AbstractButton {
        id: riga
        required property var file
        objectName: "riga"

        Layout.fillWidth: true
        implicitHeight: Math.max(30, contentItem.implicitHeight)
        leftPadding: 6
        rightPadding: 6
        background: Rectangle {
            radius: 8
            color: riga.file.aperto ? Ink.selectedFill : "transparent"
        }
        contentItem: RowLayout {
            spacing: 8
            AularioIcona {
                tipo: riga.file.tipo
            }
            Text {
                Layout.fillWidth: true
                text: riga.file.titolo
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: riga.file.aperto ? Ink.ink : Ink.ink2
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Icona {
                objectName: "fonte"
                visible: riga.file.fonte
                name: "paperclip"
                size: 11
                tint: Verde.verde
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                    ToolTip.visible: containsMouse
                    ToolTip.text: L.fonteLezione
                }
            }
        }
        onClicked: Cartelle.esegui("apri", riga.file.nome)

        // The name, folder included, as plain text for the lesson to take.
        DragHandler {
            id: trascina
            target: null
        }
        Drag.active: trascina.active
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.CopyAction
        Drag.mimeData: ({ "text/plain": riga.file.nome })

        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: menu.popup()
        }
        Menu {
            id: menu
            objectName: "menu"
            Instantiator {
                model: Cartelle.voci(riga.file.tipo)
                delegate: MenuItem {
                    required property var modelData
                    objectName: modelData.azione
                    text: L[modelData.testo]
                    onTriggered: Cartelle.esegui(modelData.azione, riga.file.nome)
                }
                onObjectAdded: (index, object) => menu.insertItem(index, object)
                onObjectRemoved: (index, object) => menu.removeItem(object)
            }
        }
    }

    ColumnLayout {
        width: vista.availableWidth
        spacing: 2

        Item {
            implicitHeight: 30 - 2
        }
        Text {
            objectName: "vuoto"
            visible: Cartelle.vuoto
            Layout.margins: 10
            text: L.finderVuoto
            font.pixelSize: 13
            color: Ink.muted
        }
        Repeater {
            model: Cartelle.gruppi
            ColumnLayout {
                id: gruppo
                required property var modelData
                Layout.fillWidth: true
                Layout.leftMargin: 6
                Layout.rightMargin: 6
                spacing: 2
                RowLayout {
                    objectName: "cartella"
                    visible: gruppo.modelData.chiave !== ""
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    Layout.topMargin: 8
                    Layout.bottomMargin: 2
                    spacing: 5
                    Icona {
                        name: "folder"
                        size: 11
                        tint: Ink.muted
                    }
                    Text {
                        Layout.fillWidth: true
                        text: gruppo.modelData.chiave
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Ink.muted
                        elide: Text.ElideMiddle
                    }
                }
                Repeater {
                    model: gruppo.modelData.file
                    Riga {
                        required property var modelData
                        file: modelData
                    }
                }
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 12
            Layout.bottomMargin: 10
            text: L.finderTrascina
            font.pixelSize: 11
            color: Ink.muted
            wrapMode: Text.Wrap
        }
    }
}
