import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Lumetto

// The sidebar card: the title with its stage badge (and a hide button when the host allows it), the tab
// switch, what the chat knows beyond the thread (deep dives and memories) or the study sidebar, then
// delete-all and Settings with the small menu of app commands.
Glass {
    id: side
    property bool studio: false
    property bool chiudibile: false
    property color tint: Ink.blue
    signal chiudi

    radius: 26
    fill: Ink.glass

    component Comando: AbstractButton {
        id: comando
        property string icona

        implicitHeight: 36
        leftPadding: 12
        rightPadding: 12
        background: null
        contentItem: RowLayout {
            spacing: 11
            Icona {
                name: comando.icona
                size: 16
                tint: Ink.ink2
            }
            Text {
                Layout.fillWidth: true
                text: comando.text
                font.pixelSize: 15
                font.weight: Font.Medium
                color: Ink.ink2
            }
        }
    }

    // The dialog's destructive choice.
    component Distruttivo: Button {
        id: distruttivo
        contentItem: Text {
            text: distruttivo.text
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Ink.onAccent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitWidth: 90
            implicitHeight: 32
            radius: 8
            color: distruttivo.down ? Ink.dangerDown : Ink.danger
        }
    }

    Pixel {
        anchors.fill: parent
        radius: side.radius
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 22
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.bottomMargin: 14
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.bottomMargin: 14
            spacing: 8

            Text {
                objectName: "title"
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                text: L.lumetto
                font: Ink.mark(28)
                color: Ink.ink
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 20
                elide: Text.ElideRight
            }
            Alpha {
                objectName: "alpha"
                visible: side.studio
                text: L.alphaBadge
            }
            Beta {
                objectName: "beta"
                visible: !side.studio
                text: L.betaBadge
                tint: side.tint
            }
            Item {
                Layout.fillWidth: true
            }
            AbstractButton {
                objectName: "hide"
                visible: side.chiudibile
                implicitWidth: 28
                implicitHeight: 28
                background: null
                contentItem: Item {
                    Icona {
                        anchors.centerIn: parent
                        name: "chevron.left"
                        size: 14
                        tint: Ink.muted
                    }
                }
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: L.hide
                onClicked: side.chiudi()
            }
        }

        Schede {
            Layout.fillWidth: true
            Layout.bottomMargin: 12
        }

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            Loader {
                objectName: "lista"
                width: scroll.availableWidth
                sourceComponent: side.studio ? studioFacts : chatFacts
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            implicitHeight: 1
            color: Ink.line
        }

        Comando {
            objectName: "deleteAll"
            Layout.fillWidth: true
            visible: !side.studio
            icona: "trash"
            text: L.del
            onClicked: conferma.open()
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 4

            Comando {
                objectName: "settings"
                Layout.fillWidth: true
                icona: "gearshape"
                text: L.settings
                onClicked: Impostazioni.apri("generale")
            }
            AbstractButton {
                id: altro
                objectName: "appMenu"
                implicitWidth: 36
                implicitHeight: 36
                background: null
                contentItem: Item {
                    Icona {
                        anchors.centerIn: parent
                        name: "ellipsis"
                        size: 18
                        tint: Ink.ink2
                    }
                }
                onClicked: comandi.open()

                Menu {
                    id: comandi
                    objectName: "appCommands"
                    y: -height
                    palette.highlight: side.tint
                    MenuItem {
                        objectName: "checkUpdates"
                        text: L.checkUpdates
                        onTriggered: Aggiorna.startControlla()
                    }
                    MenuItem {
                        objectName: "reportBug"
                        text: L.reportBug
                        onTriggered: Impostazioni.apri("bug")
                    }
                }
            }
        }
    }

    Component {
        id: studioFacts
        AularioLato {}
    }
    Component {
        id: chatFacts
        ColumnLayout {
            spacing: 4

            SideLabel {
                Layout.fillWidth: true
                visible: Lato.sezioneProfonda(Chat.c, Chat.branches)
                text: L.deepLabel
            }
            SideFact {
                objectName: "mainChat"
                Layout.fillWidth: true
                visible: Lato.aperta(Chat.c)
                icona: "chevron.left"
                text: L.main
                onClicked: Chat.startOpen(undefined)
            }
            Repeater {
                model: Chat.branches
                SideFact {
                    id: ramo
                    required property var modelData
                    objectName: "branch"
                    Layout.fillWidth: true
                    text: ramo.modelData.title
                    sub: ramo.modelData.outcome
                    strong: Lato.forte(Chat.c, ramo.modelData.at)
                    onClicked: Lato.apriRamo(ramo.modelData.at)
                }
            }

            SideLabel {
                Layout.fillWidth: true
                text: L.remember
            }
            Text {
                objectName: "nothing"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                visible: Chat.memories.length === 0
                text: L.nothing
                font.pixelSize: 13
                color: Ink.muted
                wrapMode: Text.Wrap
            }
            Repeater {
                model: Chat.memories
                RowLayout {
                    id: ricordo
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.leftMargin: 10
                    Layout.rightMargin: 10
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    spacing: 8

                    TextEdit {
                        objectName: "memory"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        text: ricordo.modelData.text
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 14
                        color: Ink.ink2
                        selectionColor: Ink.fade(palette.highlight, 0.3) // the window's tint
                        selectedTextColor: Ink.ink
                    }
                    AbstractButton {
                        objectName: "forget"
                        Layout.alignment: Qt.AlignTop
                        Layout.leftMargin: 4
                        implicitWidth: 18
                        implicitHeight: 18
                        background: null
                        contentItem: Item {
                            Icona {
                                anchors.centerIn: parent
                                name: "xmark"
                                size: 11
                                tint: Ink.muted
                            }
                        }
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: L.forget
                        onClicked: Chat.startForget(ricordo.modelData.id)
                    }
                }
            }
            Text {
                objectName: "keep"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                Layout.topMargin: 6
                text: L.keep
                font.pixelSize: 12
                color: Ink.muted
                wrapMode: Text.Wrap
            }
        }
    }

    Dialog {
        id: conferma
        objectName: "confirm"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: 360
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        padding: 20
        palette.highlight: side.tint // popups take the window's palette, not the card's
        background: Rectangle {
            radius: 14
            color: Ink.sheet
            border.color: Ink.lineSoft
        }
        contentItem: ColumnLayout {
            spacing: 16
            Text {
                Layout.fillWidth: true
                text: L.confirm
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Ink.ink
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                Button {
                    objectName: "confirmCancel"
                    text: L.cancel
                    onClicked: conferma.close()
                }
                Distruttivo {
                    objectName: "confirmDelete"
                    text: L.del
                    onClicked: {
                        Chat.startReset()
                        conferma.close()
                    }
                }
            }
        }
    }
}
