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
    palette.highlight: contenuto.item?.tint ?? Ink.blue
    palette.highlightedText: Ink.onAccent
    palette.light: Ink.controlLight
    palette.mid: Ink.controlMid
    palette.dark: Ink.controlDark
    palette.toolTipBase: Ink.controlToolTip
    palette.toolTipText: Ink.ink

    // The first frame draws the sky's gradient alone, which is quick; then the content is made, a little
    // at a time between frames, and takes its place once whole.
    readonly property bool caricato: contenuto.status === Loader.Ready || contenuto.status === Loader.Error
    Sky {
        anchors.fill: parent
        verde: !Scheda.chat
        nuvole: false
        visible: contenuto.status !== Loader.Ready
    }
    Loader {
        id: contenuto
        objectName: "contenuto"
        anchors.fill: parent
        focus: true // a loader is a focus scope
        asynchronous: true
        active: false
        sourceComponent: Root {
            objectName: "root"
        }
        onLoaded: LumettoApp.lancia()
    }

    Shortcut {
        sequence: "Ctrl+,"
        context: Qt.ApplicationShortcut
        onActivated: Impostazioni.mostra()
    }

    onFrameSwapped: contenuto.active = true
    Component.onCompleted: {
        x = Screen.virtualX + (Screen.width - width) / 2
        y = Screen.virtualY + (Screen.height - height) / 2
    }
}
