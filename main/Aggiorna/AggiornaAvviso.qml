import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The self-update's alert: the message, the detail (release notes come from the server: plain text) and
// the buttons of the alert on show, the first one the default.
Window {
    id: finestra
    readonly property Avviso avviso: Aggiorna.avviso

    title: avviso.messaggio
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    visible: false
    color: Ink.sheet
    width: 420
    height: colonna.implicitHeight + 40
    minimumWidth: 420
    maximumWidth: 420
    minimumHeight: height
    maximumHeight: height

    // Shown, raised and activated while an alert waits; a user's close answers it (and the next one,
    // if any, shows in the same window).
    function segui() {
        if (avviso.aperto) {
            show()
            raise()
            requestActivate()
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
        if (!avviso.aperto)
            return
        close.accepted = false
        avviso.rispondi(-1)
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
            text: finestra.avviso.messaggio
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
            text: finestra.avviso.dettaglio
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Ink.ink2
        }
        RowLayout {
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignRight
            spacing: 8
            // Right to left, the default first, as the desktop lays out a dialog's buttons.
            layoutDirection: Qt.RightToLeft

            Repeater {
                model: finestra.avviso.bottoni
                Button {
                    required property int index
                    required property string modelData
                    objectName: "bottone" + index
                    text: modelData
                    highlighted: index === 0
                    focus: index === 0
                    onClicked: Aggiorna.avviso.rispondi(index)
                }
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: finestra.avviso.aperto
        onActivated: finestra.avviso.rispondi(0)
    }
}
