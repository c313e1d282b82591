import QtQuick
import Lumetto

// The panel's drag area, behind all its content: a press that no control takes moves the window with
// the pointer.
MouseArea {
    acceptedButtons: Qt.LeftButton
    onPressed: Schermo.trascina()
    onPositionChanged: Schermo.segui()
    onReleased: Schermo.lascia()
    onCanceled: Schermo.lascia()
}
