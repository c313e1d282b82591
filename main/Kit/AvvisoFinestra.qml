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
    minimumWidth: 420
    maximumWidth: 420

    // Each alert's window is as tall as its own content, up to the screen's free height (a longer text
    // scrolls, the buttons stay in view). The window keeps one height: the size limits follow `alto` and
    // are moved before the window is, the outer one first, so a window manager that honours them never
    // holds the window to the previous alert's size.
    readonly property int alto: Math.min(Math.ceil(colonna.implicitHeight) + 40,
                                         Math.max(200, Screen.desktopAvailableHeight - 60))
    onAltoChanged: misura()
    function misura() {
        if (alto > maximumHeight) {
            maximumHeight = alto
            minimumHeight = alto
        } else {
            minimumHeight = alto
            maximumHeight = alto
        }
        height = alto
    }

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
    Component.onCompleted: {
        misura()
        segui()
    }
    onClosing: close => {
        if (!avviso || !avviso.aperto)
            return
        close.accepted = false
        avviso.rispondi(-1, "")
    }

    // Laid out for the height the window is given, not the one it has yet: the window manager answers
    // later, and the buttons must be where they will be from the first frame.
    ColumnLayout {
        id: colonna
        objectName: "colonna"
        x: 20
        y: 20
        width: finestra.width - 40
        height: finestra.alto - 40
        spacing: 10

        // The texts, scrolled when the screen cannot hold them.
        Flickable {
            id: testi
            objectName: "testi"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: parole.implicitHeight
            contentHeight: parole.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            clip: true
            ScrollBar.vertical: ScrollBar {
                policy: testi.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                id: parole
                width: testi.width - (testi.interactive ? 14 : 0)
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
            }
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
