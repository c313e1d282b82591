import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The settings window: four tabs, the selection bound to "impostazioni-scheda" through
// Impostazioni.scheda; General, Shortcuts and Usage are forms of labelled rows, Report a bug is the
// bug report form.
Window {
    id: finestra
    title: L.settings
    // The tabs' content is 480 × 340 below the tab bar.
    width: 480
    height: pagina.y + 340
    minimumWidth: 480
    minimumHeight: pagina.y + 340
    color: Ink.panel

    palette.window: Ink.panel
    palette.windowText: Ink.ink
    palette.base: Ink.controlBase
    palette.text: Ink.ink
    palette.button: Ink.controlButton
    palette.buttonText: Ink.ink
    palette.highlight: Ink.blue
    palette.highlightedText: Ink.onAccent
    palette.light: Ink.controlLight
    palette.mid: Ink.controlMid
    palette.dark: Ink.controlDark
    palette.placeholderText: Ink.muted

    component Tab: AbstractButton {
        id: tab
        property string valore
        property string icona
        readonly property bool scelta: Impostazioni.scheda === tab.valore

        implicitWidth: 96
        implicitHeight: 52
        background: Rectangle {
            radius: 8
            color: tab.scelta ? Ink.selectedFill : "transparent"
        }
        contentItem: ColumnLayout {
            spacing: 3
            Icona {
                Layout.alignment: Qt.AlignHCenter
                name: tab.icona
                size: 20
                tint: tab.scelta ? Ink.blue : Ink.ink2
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: tab.text
                font.pixelSize: 11
                color: tab.scelta ? Ink.blue : Ink.ink2
            }
        }
        onClicked: Impostazioni.scheda = tab.valore
    }

    // One row of a form: a label on the left, its content on the right.
    component Riga: RowLayout {
        property alias etichetta: label.text
        Layout.fillWidth: true
        spacing: 12
        // A label that the row's controls crowd (the shortcut button while it records) wraps rather than
        // losing its end.
        Text {
            id: label
            Layout.fillWidth: true
            color: Ink.ink
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }
    component Nota: Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Ink.muted
    }
    component Valore: Text {
        color: Ink.ink2
        font.pixelSize: 13
    }
    // A picker over one setting: `valori` are the stored values, `model` their labels, the first value
    // stands for an absent or unknown setting.
    component Scelta: ComboBox {
        id: scelta
        property alias chiave: impostazione.key
        property var valori: []
        Layout.preferredWidth: 200
        // The entries draw the highlighted one's text in `highlightedText` on the `light` ground, not on
        // the accent that the window's `highlightedText` is chosen for.
        palette.highlightedText: Ink.ink
        currentIndex: Math.max(0, valori.indexOf(impostazione.value))
        onActivated: index => impostazione.value = valori[index]
        Setting {
            id: impostazione
        }
    }

    RowLayout {
        id: tabs
        objectName: "tabs"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 10
        spacing: 4

        Tab { valore: "generale"; icona: "gearshape"; text: L.tabGeneral }
        Tab { valore: "tasti"; icona: "keyboard"; text: L.tabShortcuts }
        Tab { valore: "uso"; icona: "chart.bar"; text: L.tabUsage }
        Tab { valore: "bug"; icona: "ladybug"; text: L.tabBug }
    }
    Rectangle {
        id: rule
        anchors.top: tabs.bottom
        anchors.topMargin: 8
        width: parent.width
        height: 1
        color: Ink.line
    }

    Item {
        id: pagina
        anchors.top: rule.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        ColumnLayout {
            objectName: "generale"
            visible: Impostazioni.scheda === "generale"
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10

            Riga {
                etichetta: L.appearance
                Scelta {
                    objectName: "aspetto"
                    chiave: "aspetto"
                    valori: ["sistema", "chiaro", "scuro"]
                    model: [L.likeSystem, L.light, L.darkMode]
                }
            }
            Riga {
                etichetta: L.language
                Scelta {
                    objectName: "lingua"
                    chiave: "lingua"
                    valori: ["auto", "it", "en"]
                    model: [L.likeSystem, L.italiano, L.english]
                }
            }
            Nota { text: L.languageNote }
            Button {
                objectName: "introduzione"
                text: L.introAgain
                onClicked: BenvenutoFinestra.mostra()
            }
            Item { Layout.fillHeight: true }
        }

        ColumnLayout {
            objectName: "tasti"
            visible: Impostazioni.scheda === "tasti"
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10

            RegistraTasti {
                id: registratore
                finestra: finestra
            }
            Riga {
                objectName: "rigaScorciatoia"
                etichetta: L.openHelper
                Button {
                    id: tasto
                    objectName: "scorciatoia"
                    text: registratore.registrando ? L.pressNew : Scorciatoia.testo
                    font.pixelSize: 13
                    focusPolicy: Qt.NoFocus
                    onClicked: registratore.alterna()
                }
                Button {
                    objectName: "ripristina"
                    text: L.reset
                    Spento.quando: registratore.registrando
                    focusPolicy: Qt.NoFocus
                    onClicked: Scorciatoia.ripristina()
                }
            }
            Nota {
                objectName: "occupata"
                visible: Scorciatoia.occupata
                text: L.shortcutTaken
                color: Ink.danger
            }
            Nota {
                objectName: "senzaGrab"
                visible: Scorciatoia.senzaGrab
                text: L.shortcutNoGrab
            }
            Nota { text: L.shortcutHint }
            Riga {
                etichetta: L.sendMessage
                Valore { text: L.keyReturn }
            }
            Riga {
                etichetta: L.newLine
                Valore { text: L.keyAltReturn }
            }
            Riga {
                etichetta: L.closeHelper
                Valore { text: L.keyEsc }
            }
            Item { Layout.fillHeight: true }
        }

        ColumnLayout {
            objectName: "uso"
            visible: Impostazioni.scheda === "uso"
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10

            Riga {
                etichetta: L.chatToday
                Valore { objectName: "usoChat"; text: Impostazioni.usoChat }
            }
            Riga {
                etichetta: L.helperSteps
                Valore { text: Impostazioni.usoSchermo }
            }
            Riga {
                etichetta: L.lessonsToday
                Valore { text: Impostazioni.usoLezioni }
            }
            Nota { text: L.usageNote }
            Item { Layout.fillHeight: true }
        }

        ColumnLayout {
            objectName: "bug"
            visible: Impostazioni.scheda === "bug"
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10

            Segnalazione {
                id: segnalazione
            }
            Text {
                Layout.fillWidth: true
                text: L.bugPrompt
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Ink.ink
            }
            ScrollView {
                objectName: "riquadro"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 140
                background: Rectangle {
                    radius: 6
                    color: Ink.controlBase
                    border.width: 1
                    border.color: Ink.line
                }
                TextArea {
                    id: editor
                    objectName: "testo"
                    text: segnalazione.testo
                    onTextChanged: segnalazione.testo = text
                    wrapMode: TextArea.Wrap
                    font.pixelSize: 13
                    color: Ink.ink
                    background: null
                }
            }
            Switch {
                id: foto
                objectName: "foto"
                palette.dark: Ink.blue // the track when on
                text: L.bugPhoto
                checked: segnalazione.foto
                onToggled: segnalazione.foto = checked
                contentItem: Text {
                    leftPadding: foto.indicator.width + foto.spacing
                    text: foto.text
                    font.pixelSize: 13
                    color: Ink.ink
                    verticalAlignment: Text.AlignVCenter
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "stato"
                    Layout.fillWidth: true
                    text: segnalazione.stato
                    font.pixelSize: 12
                    color: Ink.muted
                    elide: Text.ElideRight
                }
                // The form's default button, in the accent; Return presses it wherever the focus is but
                // in the editor, where it starts a new line.
                Button {
                    objectName: "manda"
                    text: L.send
                    highlighted: true
                    palette.dark: Ink.blue
                    palette.brightText: Ink.onAccent
                    Spento.quando: !segnalazione.puoMandare
                    onClicked: segnalazione.startInvia()
                }
            }
            Shortcut {
                sequences: ["Return", "Enter"]
                enabled: Impostazioni.scheda === "bug" && segnalazione.puoMandare && !editor.activeFocus
                onActivated: segnalazione.startInvia()
            }
        }
    }
}
