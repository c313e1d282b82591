pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Lumetto

// The floating panel: a frameless tool window that takes the focus, as tall as its content. On top: the
// input bar; then the human check while one is pending; then the thread since the panel opened, with
// its chips and the typing dots. The session places the window; `Maniglia` behind everything drags it.
Window {
    id: finestra
    objectName: "pannello"
    title: L.lumetto
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    width: 460
    height: Math.ceil(corpo.height)

    Pannello {
        id: p
        objectName: "modello"
        onApertoDaChanged: campo.forceActiveFocus()
    }

    Item {
        id: corpo
        width: 460
        height: colonna.implicitHeight + 20

        Maniglia {
            anchors.fill: parent
        }
        // The sky, faint, in the card's rounded shape, under the glass.
        Item {
            id: fondo
            anchors.fill: parent
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: fondo.width
                    height: fondo.height
                    radius: 33
                }
            }
            Rectangle {
                anchors.fill: parent
                color: Ink.backdrop
            }
            Sky {
                anchors.fill: parent
                opacity: 0.35
            }
        }
        Glass {
            anchors.fill: parent
            radius: 33
            fill: Ink.glass
        }

        Column {
            id: colonna
            x: 10
            y: 10
            width: 440
            spacing: 10

            // The input bar: the field, the send button, the close button.
            Rectangle {
                width: colonna.width
                height: Math.max(38, campoScorre.height + 6)
                radius: height / 2
                color: Ink.vetro(0.28, Ink.scuro)
                border.width: 1
                border.color: Ink.edge

                // The field grows from one line to four, then scrolls.
                ScrollView {
                    id: campoScorre
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 14 - invio.width - chiudi.width - 6 - 16
                    height: Math.min(campo.implicitHeight,
                                     4 * campoRighe.lineSpacing + campo.topPadding + campo.bottomPadding)
                    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                    FontMetrics {
                        id: campoRighe
                        font: campo.font
                    }
                    TextArea {
                        id: campo
                        objectName: "campo"
                        onTextChanged: p.testo = campo.text
                        Connections {
                            target: p
                            function onTestoChanged() {
                                if (campo.text !== p.testo)
                                    campo.text = p.testo
                            }
                        }
                        Spento.quando: !p.attivo
                        placeholderText: L.pannelloCampo
                        placeholderTextColor: Ink.muted
                        color: Ink.ink
                        font.pixelSize: 16
                        wrapMode: TextEdit.Wrap
                        topPadding: 9
                        bottomPadding: 9
                        leftPadding: 0
                        rightPadding: 0
                        background: null
                        Keys.onReturnPressed: event => {
                            if (event.modifiers & Qt.ShiftModifier)
                                event.accepted = false
                            else
                                p.startManda()
                        }
                        Keys.onEnterPressed: p.startManda()
                        Keys.onEscapePressed: p.chiudi()
                    }
                }
                Rectangle {
                    id: invio
                    objectName: "invio"
                    anchors.right: chiudi.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30
                    height: 30
                    radius: 15
                    color: Ink.blue
                    Spento.quando: !p.attivo
                    Icona {
                        anchors.centerIn: parent
                        name: "arrow.up"
                        tint: Ink.onAccent
                        size: 14
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: p.startManda()
                    }
                }
                Item {
                    id: chiudi
                    objectName: "chiudi"
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 30
                    Icona {
                        anchors.centerIn: parent
                        name: "xmark"
                        tint: Ink.muted
                        size: 11
                    }
                    MouseArea {
                        id: chiudiArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: p.chiudi()
                    }
                    ToolTip.visible: chiudiArea.containsMouse
                    ToolTip.text: p.suggerimento
                }
            }

            // The human check, made while one is pending (a loader cannot make this file's bound
            // components).
            Repeater {
                model: p.umano ? 1 : 0
                delegate: Rectangle {
                    objectName: "umano"
                    width: colonna.width
                    height: foglio.implicitHeight
                    radius: 14
                    color: Ink.vetro(0.7, false)
                    TurnstileSheet {
                        id: foglio
                        anchors.horizontalCenter: parent.horizontalCenter
                        base: p.server
                        onDone: token => p.humanDone(token)
                    }
                }
            }

            ListView {
                id: thread
                objectName: "thread"
                visible: p.threadVisibile
                width: colonna.width
                height: visible ? Math.min(contentHeight, p.alto) : 0
                // A change of the thread's length springs to its new height; the window follows the card,
                // its top-left corner kept.
                property alias molla: molla
                Behavior on height {
                    Molla {
                        id: molla
                        risposta: 0.35
                        smorzamento: 0.85
                    }
                }
                clip: true
                spacing: 5
                model: p.voci
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                // To the end once the changes of this frame are in.
                Timer {
                    id: fine
                    interval: 0
                    onTriggered: thread.positionViewAtEnd()
                }
                onCountChanged: fine.restart()
                onContentHeightChanged: fine.restart()
                onHeightChanged: fine.restart()

                delegate: Item {
                    id: riga
                    required property string testo
                    required property bool mia
                    required property bool occhio
                    required property bool avviso
                    width: thread.width - 8
                    x: 4
                    height: avviso ? avvisoTesto.implicitHeight : bolla.height

                    Text {
                        id: avvisoTesto
                        visible: riga.avviso
                        width: riga.width
                        text: riga.testo
                        textFormat: Text.StyledText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 13
                        color: Ink.ink2
                    }
                    Row {
                        visible: !riga.avviso
                        anchors.right: riga.mia ? riga.right : undefined
                        spacing: 5
                        Icona {
                            visible: riga.occhio
                            y: 10
                            name: "eye"
                            tint: Ink.muted
                            size: 12
                        }
                        Rectangle {
                            id: bolla
                            width: Math.min(300, corpoBolla.implicitWidth + 24)
                            height: corpoBolla.implicitHeight + 16
                            radius: 16
                            color: Ink.glassStrong
                            gradient: riga.mia ? mioGradiente : null
                            Gradient {
                                id: mioGradiente
                                GradientStop { position: 0; color: Ink.bubbleTop }
                                GradientStop { position: 1; color: Ink.blue }
                            }
                            TestoBolla {
                                id: corpoBolla
                                x: 12
                                y: 8
                                width: Math.min(implicitWidth, 276)
                                text: riga.testo
                                font.pixelSize: 14
                                color: riga.mia ? Ink.onAccent : Ink.ink
                                linkColor: riga.mia ? Ink.onAccent : Ink.blue
                            }
                        }
                    }
                }
            }
            // Under the thread: the chips of its last entry and the typing dots.
            Column {
                width: colonna.width
                spacing: 5
                visible: p.threadVisibile
                Chips {
                    objectName: "domande"
                    visible: p.domande.length > 0
                    options: p.domande
                    onSay: text => p.scegli(text)
                }
                Row {
                    objectName: "chipSessione"
                    visible: p.chipSessione
                    spacing: 6
                    Spento.quando: !p.chipSessioneAttivi
                    Chip {
                        text: L.chipFatto
                        onTap: p.fatto()
                    }
                    Chip {
                        text: L.chipNonTrovo
                        onTap: p.nonLoTrovo()
                    }
                    Chip {
                        text: L.chipNuova
                        onTap: p.nuova()
                    }
                }
                Dots {
                    visible: p.puntini
                    scale: 0.8
                    transformOrigin: Item.Left
                }
            }
        }
    }
}
