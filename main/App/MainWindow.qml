import QtQuick
import QtQuick.Controls.Basic
import Lumetto

// The main window. Its content's first appearance runs the launch sequence (later ones do nothing).
ApplicationWindow {
    id: window
    title: "Lumetto"
    width: 1000
    height: 700
    minimumWidth: 380
    minimumHeight: 560
    visible: true
    color: Ink.dyn(0xE4EDF7, 0x1C2D48, Ink.scuro)

    palette.window: Ink.dyn(0xF4F7FB, 0x1E2638, Ink.scuro)
    palette.windowText: Ink.ink
    palette.base: Ink.dyn(0xFFFFFF, 0x141C2B, Ink.scuro)
    palette.text: Ink.ink
    palette.button: Ink.dyn(0xE6ECF4, 0x2A3347, Ink.scuro)
    palette.buttonText: Ink.ink
    palette.highlight: Ink.blue
    palette.highlightedText: "white"
    palette.light: Ink.dyn(0xFFFFFF, 0x333D52, Ink.scuro)
    palette.mid: Ink.dyn(0xC8D0DC, 0x3A4459, Ink.scuro)
    palette.dark: Ink.dyn(0x9AA4B2, 0x0E1420, Ink.scuro)
    palette.toolTipBase: Ink.dyn(0xFFFFFF, 0x2A3347, Ink.scuro)
    palette.toolTipText: Ink.ink

    Root {
        objectName: "root"
        anchors.fill: parent
    }

    Shortcut {
        sequence: "Ctrl+,"
        context: Qt.ApplicationShortcut
        onActivated: Impostazioni.mostra()
    }

    onVisibleChanged: if (visible) LumettoApp.lancia()
    Component.onCompleted: {
        x = Screen.virtualX + (Screen.width - width) / 2
        y = Screen.virtualY + (Screen.height - height) / 2
    }
}
