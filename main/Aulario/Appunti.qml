import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The notes editor: the assistant's action bar, the plain-text editor of the open notes file, and under
// it the assistant's proposal while it thinks or has one. The editor's logic is AppuntiTesto's.
ColumnLayout {
    id: appunti
    objectName: "appunti"
    spacing: 0

    readonly property AppuntiTesto testo: AppuntiTesto {
        area: area
    }

    component Azione: Pillola {
        Spento.quando: Quaderno.pensa
    }

    // The action bar: on one line while it fits (the scope line then at its right end), else its items
    // wrap onto further lines.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: barra.implicitHeight + 16
        color: Ink.vetro(0.5, Ink.scuro)

        Flow {
            id: barra
            objectName: "barra"
            x: 16
            y: 8
            width: parent.width - 32
            spacing: 8
            // What the caption and the buttons take on one line, without the scope line.
            readonly property real azioni: lumetto.width + correggi.width + completa.width + flashcard.width + 4 * spacing

            Text {
                id: lumetto
                height: correggi.height
                verticalAlignment: Text.AlignVCenter
                text: L.lumetto
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Verde.leggibile(Ink.scuro)
            }
            Azione {
                id: correggi
                objectName: "correggi"
                text: L.azioneCorreggi
                onClicked: appunti.testo.chiedi(0)
            }
            Azione {
                id: completa
                objectName: "completa"
                text: L.azioneCompleta
                onClicked: appunti.testo.chiedi(1)
            }
            Azione {
                id: flashcard
                objectName: "flashcard"
                text: L.azioneFlashcard
                onClicked: appunti.testo.chiedi(2)
            }
            Text {
                objectName: "ambito"
                // The rest of the line when it fits there, else a line of its own.
                width: Math.min(barra.width, Math.max(implicitWidth, barra.width - barra.azioni - 1))
                height: correggi.height
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignRight
                text: appunti.testo.ambito
                font.pixelSize: 13
                color: Ink.muted
                elide: Text.ElideRight
            }
        }
    }

    // The editor.
    ScrollView {
        id: scorrere
        objectName: "scorrere"
        Layout.fillWidth: true
        Layout.fillHeight: true
        background: Rectangle { color: Ink.appuntiPagina }

        TextArea {
            id: area
            objectName: "area"
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            persistentSelection: true
            font: appunti.testo.font
            color: Ink.ink
            selectionColor: Ink.fade(Verde.verde, 0.3)
            selectedTextColor: Ink.ink
            leftPadding: appunti.testo.margine(scorrere.width)
            rightPadding: appunti.testo.margine(scorrere.width)
            topPadding: 26
            bottomPadding: 26
            background: null
            onSelectionStartChanged: appunti.testo.selezionato(selectionStart, selectionEnd)
            onSelectionEndChanged: appunti.testo.selezionato(selectionStart, selectionEnd)

            // Right click on a word: hunspell's suggestions for it.
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: (punto) => {
                    const p = area.positionAt(punto.position.x, punto.position.y)
                    const parola = appunti.testo.parolaA(p)
                    if (!parola.sbagliata)
                        return
                    correzioni.parola = parola
                    correzioni.popup()
                }
            }
            Menu {
                id: correzioni
                objectName: "correzioni"
                property var parola: ({})
                Repeater {
                    model: correzioni.parola.suggerimenti || []
                    MenuItem {
                        required property string modelData
                        text: modelData
                        onTriggered: appunti.testo.sostituisci(correzioni.parola.inizio, correzioni.parola.fine, modelData) // qmllint disable unqualified
                    }
                }
                MenuItem {
                    visible: (correzioni.parola.suggerimenti || []).length === 0
                    height: visible ? implicitHeight : 0
                    enabled: false
                    text: L.ortografiaNiente
                }
            }
        }
    }

    Connections {
        target: appunti.testo
        // A margin note's phrase: focus, select it and bring it into view.
        function onSalta(inizio, fine) {
            area.forceActiveFocus()
            area.select(inizio, fine)
            const r = area.positionToRectangle(inizio)
            const barra = scorrere.ScrollBar.vertical
            const sopra = barra.position * area.height
            if (r.y < sopra || r.y + r.height > sopra + scorrere.height)
                barra.position = Math.max(0, r.y - scorrere.height / 3) / area.height
        }
    }

    // Made while there is something to show and gone after: a hidden panel would keep the layout of
    // rows its closing took away.
    Loader {
        Layout.fillWidth: true
        active: Quaderno.pannello !== ""
        visible: active
        sourceComponent: proposta
    }
    Component {
        id: proposta
        AppuntiProposta {
            testo: appunti.testo // qmllint disable unqualified
        }
    }
}
