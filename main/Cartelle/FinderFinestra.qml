import QtQuick
import QtQuick.Window
import Lumetto

// The files panel's window: a small tool window over the main window that never takes the keyboard.
Window {
    id: finestra
    objectName: "finder"
    flags: Qt.Tool | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    minimumWidth: 200
    minimumHeight: 220
    color: Ink.sheet
    // Named once, when the panel is made.
    Component.onCompleted: title = L.yourFiles

    FinderView {
        anchors.fill: parent
    }
}
