pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The window of an awaitable alert: the message, the detail (plain text: it may come from a server), a
// one-line field when the alert asks for a text, and the buttons, the first one the default.
Window {
    id: finestra
    property Avviso avviso

    title: avviso ? avviso.messaggio : ""
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    visible: false
    color: Ink.sheet
    // The controls follow the appearance like the main window's; the default button is filled with the
    // accent (a highlighted button takes `dark`).
    palette.window: Ink.sheet
    palette.windowText: Ink.ink
    palette.base: Ink.controlBase
    palette.text: Ink.ink
    palette.button: Ink.controlButton
    palette.buttonText: Ink.ink
    palette.highlight: Ink.blue
    palette.highlightedText: Ink.onAccent
    palette.light: Ink.controlLight
    palette.mid: Ink.controlMid
    palette.dark: Ink.blue
    palette.brightText: Ink.onAccent
    palette.placeholderText: Ink.muted
    width: 420
    height: colonna.implicitHeight + 40
    minimumWidth: 420
    maximumWidth: 420
    minimumHeight: height
    maximumHeight: height

    function rispondi(bottone) {
        avviso.rispondi(bottone, campo.text)
    }
    // Shown, raised and activated while an alert waits; a user's close answers it (and the next one,
    // if any, shows in the same window). The field starts from the alert's text with the focus in it.
    function segui() {
        if (avviso && avviso.aperto) {
            campo.text = avviso.campo
            show()
            raise()
            requestActivate()
            if (avviso.conCampo) {
                campo.forceActiveFocus()
                campo.selectAll()
            }
        } else {
            hide()
        }
    }
    Connections {
        target: finestra.avviso
        function onChanged() { finestra.segui() }
        function onRichiamato() { finestra.segui() }
    }
    Component.onCompleted: segui()
    onClosing: close => {
        if (!avviso || !avviso.aperto)
            return
        close.accepted = false
        avviso.rispondi(-1, "")
    }

    ColumnLayout {
        id: colonna
        objectName: "colonna"
        x: 20
        y: 20
        width: finestra.width - 40
        spacing: 10

        Text {
            objectName: "messaggio"
            Layout.fillWidth: true
            text: finestra.avviso ? finestra.avviso.messaggio : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            font.bold: true
            color: Ink.ink
        }
        Text {
            objectName: "dettaglio"
            Layout.fillWidth: true
            visible: text !== ""
            text: finestra.avviso ? finestra.avviso.dettaglio : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Ink.ink2
        }
        TextField {
            id: campo
            objectName: "campo"
            Layout.preferredWidth: 320
            visible: finestra.avviso ? finestra.avviso.conCampo : false
            color: Ink.ink
            selectByMouse: true
            onAccepted: finestra.rispondi(0)
        }
        RowLayout {
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignRight
            spacing: 8
            // Right to left, the default first, as the desktop lays out a dialog's buttons.
            layoutDirection: Qt.RightToLeft

            Repeater {
                model: finestra.avviso ? finestra.avviso.bottoni : []
                Button {
                    required property int index
                    required property string modelData
                    objectName: "bottone" + index
                    text: modelData
                    highlighted: index === 0
                    focus: index === 0
                    onClicked: finestra.rispondi(index)
                }
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: finestra.avviso ? finestra.avviso.aperto : false
        onActivated: finestra.rispondi(0)
    }
}
