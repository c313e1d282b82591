import QtQuick
import QtQuick.Window
import Lumetto

// The click-through overlay over the primary screen: the current step's marks, animated while there
// are any. The session frames, shows and (without a compositor) shapes it.
Window {
    id: overlay
    objectName: "overlay"
    title: L.lumetto
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowTransparentForInput
           | Qt.X11BypassWindowManagerHint | Qt.WindowDoesNotAcceptFocus
    color: "transparent"

    Disegno {
        id: disegno
        objectName: "disegno"
        vista: Qt.size(overlay.width, overlay.height)
        x: disegno.area.x
        y: disegno.area.y
        width: disegno.area.width
        height: disegno.area.height
        segni: Schermo.segni
        onSegniChanged: tempoAnim.restart()

        NumberAnimation on tempo {
            id: tempoAnim
            running: disegno.vivo && overlay.visible
            from: 0
            to: 3600
            duration: 3600 * 1000
            loops: Animation.Infinite
        }
    }
}
