pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The assistant's panel under the notes: the busy line, or the proposal in the layout of its action
// (margin notes with their phrase chips, an addition to insert, flash cards to add to the notes).
Rectangle {
    id: pannello
    objectName: "proposta"
    required property AppuntiTesto testo

    implicitHeight: Math.min(220, contenuto.implicitHeight + 28)
    color: Ink.propostaFondo

    Rectangle {
        width: parent.width
        height: 1
        color: Ink.propostaBordo
    }

    // A layout's header: the title (wrapping when the panel is narrow) and its buttons, always in view.
    component Testata: RowLayout {
        id: testata
        property alias titolo: etichetta.text
        default property alias pulsanti: fila.data
        Layout.fillWidth: true
        spacing: 8
        Text {
            id: etichetta
            Layout.fillWidth: true
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Ink.ink
            wrapMode: Text.Wrap
        }
        Row {
            id: fila
            Layout.alignment: Qt.AlignTop
            spacing: 8
        }
    }

    ScrollView {
        anchors.fill: parent
        anchors.margins: 14
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            id: contenuto
            width: parent.width
            spacing: 8

            Text {
                objectName: "pensa"
                visible: Quaderno.pannello === "pensa"
                text: L.appuntiLegge
                font.pixelSize: 14
                color: Ink.muted
            }

            // Margin notes.
            Testata {
                visible: Quaderno.pannello === "correggi"
                titolo: L.noteMargine
                Pillola {
                    objectName: "chiudi"
                    text: L.propostaChiudi
                    onClicked: Quaderno.scarta()
                }
            }
            Repeater {
                model: Quaderno.pannello === "correggi" ? Quaderno.noteProposta : []
                RowLayout {
                    id: nota
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 6
                    // The phrase's chip: a long phrase wraps within half the panel, leaving the note its share.
                    Rectangle {
                        id: chip
                        objectName: "frase"
                        Layout.alignment: Qt.AlignTop
                        Layout.maximumWidth: (pannello.width - 28) / 2
                        implicitWidth: frase.implicitWidth + 8
                        implicitHeight: frase.implicitHeight
                        radius: 4
                        color: Ink.frase
                        Accessible.role: Accessible.Button
                        Accessible.name: nota.modelData.chip
                        Text {
                            id: frase
                            x: 4
                            width: chip.width - 8
                            text: nota.modelData.chip
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            color: Ink.fraseInk
                            wrapMode: Text.Wrap
                        }
                        TapHandler {
                            onTapped: pannello.testo.vaiAFrase(nota.modelData.frase)
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: nota.modelData.nota
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 14
                        color: Ink.ink
                    }
                }
            }

            // An addition.
            Testata {
                visible: Quaderno.pannello === "completa"
                titolo: L.propostaAggiunta
                Pillola {
                    objectName: "inserisci"
                    primo: true
                    text: L.propostaInserisci
                    onClicked: pannello.testo.inserisci()
                }
                Pillola {
                    objectName: "scarta"
                    text: L.propostaScarta
                    onClicked: Quaderno.scarta()
                }
            }
            TextEdit {
                objectName: "aggiunta"
                visible: Quaderno.pannello === "completa"
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                text: Quaderno.aggiunta
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font: pannello.testo.fontAggiunta
                color: Ink.ink
            }

            // Flash cards.
            Testata {
                visible: Quaderno.pannello === "flashcard"
                titolo: Quaderno.titoloCarte
                Pillola {
                    objectName: "aggiungi"
                    primo: true
                    text: L.propostaCarte
                    onClicked: Quaderno.aggiungiCarte()
                }
                Pillola {
                    objectName: "scartaCarte"
                    text: L.propostaScarta
                    onClicked: Quaderno.scarta()
                }
            }
            Repeater {
                model: Quaderno.pannello === "flashcard" ? Quaderno.carteProposta : []
                Text {
                    required property var modelData
                    Layout.fillWidth: true
                    text: modelData.riga
                    textFormat: Text.StyledText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: Ink.ink
                }
            }
        }
    }
}
