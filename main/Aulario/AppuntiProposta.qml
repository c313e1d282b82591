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

    component Pulsante: Button {
        id: pulsante
        property bool primo: false
        flat: true
        font.pixelSize: 13
        contentItem: Text {
            text: pulsante.text
            font: pulsante.font
            color: pulsante.primo ? Ink.onAccent : Ink.ink2
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: height / 2
            color: pulsante.primo ? Verde.scuro : Ink.fade(Verde.verde, pulsante.down ? 0.18 : 0.08)
        }
    }
    component Testata: RowLayout {
        id: testata
        property alias titolo: etichetta.text
        default property alias pulsanti: fila.data
        Layout.fillWidth: true
        Text {
            id: etichetta
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Ink.ink
        }
        Item { Layout.fillWidth: true }
        Row {
            id: fila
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
                Pulsante {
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
                    Button {
                        id: chip
                        objectName: "frase"
                        flat: true
                        leftPadding: 4
                        rightPadding: 4
                        font.pixelSize: 14
                        Layout.alignment: Qt.AlignTop
                        contentItem: Text {
                            text: nota.modelData.chip
                            textFormat: Text.PlainText
                            font: chip.font
                            color: Ink.fraseInk
                        }
                        background: Rectangle {
                            radius: 4
                            color: Ink.frase
                        }
                        onClicked: pannello.testo.vaiAFrase(nota.modelData.frase)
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
                Pulsante {
                    objectName: "inserisci"
                    primo: true
                    text: L.propostaInserisci
                    onClicked: pannello.testo.inserisci()
                }
                Pulsante {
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
                font: pannello.testo.font
                color: Ink.ink
            }

            // Flash cards.
            Testata {
                visible: Quaderno.pannello === "flashcard"
                titolo: Quaderno.titoloCarte
                Pulsante {
                    objectName: "aggiungi"
                    primo: true
                    text: L.propostaCarte
                    onClicked: Quaderno.aggiungiCarte()
                }
                Pulsante {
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
