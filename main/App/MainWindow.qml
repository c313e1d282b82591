import QtQuick
import QtQuick.Controls.Basic
import Lumetto

// The main window. Its content's first appearance runs the launch sequence (later ones do nothing).
ApplicationWindow {
    id: window
    title: L.lumetto
    width: 1000
    height: 700
    minimumWidth: 380
    minimumHeight: 560
    visible: true
    color: Ink.backdrop

    palette.window: Ink.sheet
    palette.windowText: Ink.ink
    palette.base: Ink.controlBase
    palette.text: Ink.ink
    palette.button: Ink.controlButton
    palette.buttonText: Ink.ink
    palette.highlight: contenuto.tint
    palette.highlightedText: Ink.onAccent
    palette.light: Ink.controlLight
    palette.mid: Ink.controlMid
    palette.dark: Ink.controlDark
    palette.toolTipBase: Ink.controlToolTip
    palette.toolTipText: Ink.ink

    // The content is made with the window, so that its first frame already shows it.
    Root {
        id: contenuto
        objectName: "root"
        anchors.fill: parent
        focus: true
        Component.onCompleted: LumettoApp.lancia()
    }

    Shortcut {
        sequence: "Ctrl+,"
        context: Qt.ApplicationShortcut
        onActivated: Impostazioni.mostra()
    }

    Component.onCompleted: {
        x = Screen.virtualX + (Screen.width - width) / 2
        y = Screen.virtualY + (Screen.height - height) / 2
    }
}
