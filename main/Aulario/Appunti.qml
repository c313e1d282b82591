pragma ComponentBehavior: Bound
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

    component Azione: Button {
        id: azione
        flat: true
        font.pixelSize: 13
        Spento.quando: Quaderno.pensa
        contentItem: Text {
            text: azione.text
            font: azione.font
            color: Ink.ink2
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: height / 2
            color: azione.down ? Ink.fade(Verde.verde, 0.18) : Ink.fade(Verde.verde, 0.08)
            border.color: Ink.fade(Verde.verde, 0.3)
        }
    }

    // The action bar.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: barra.implicitHeight + 16
        color: Ink.vetro(0.5, Ink.scuro)

        RowLayout {
            id: barra
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 8

            Text {
                text: L.lumetto
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Verde.scuro
            }
            Azione {
                objectName: "correggi"
                text: L.azioneCorreggi
                onClicked: appunti.testo.chiedi(0)
            }
            Azione {
                objectName: "completa"
                text: L.azioneCompleta
                onClicked: appunti.testo.chiedi(1)
            }
            Azione {
                objectName: "flashcard"
                text: L.azioneFlashcard
                onClicked: appunti.testo.chiedi(2)
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "ambito"
                text: appunti.testo.ambito
                font.pixelSize: 13
                color: Ink.muted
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
            onTextChanged: appunti.testo.cambiato(text, cursorPosition)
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
                        onTriggered: appunti.testo.sostituisci(correzioni.parola.inizio, correzioni.parola.fine, modelData)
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

    AppuntiProposta {
        Layout.fillWidth: true
        visible: Quaderno.pannello !== ""
        testo: appunti.testo
    }
}
