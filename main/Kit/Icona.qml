import QtQuick
import Lumetto

// One bundled icon, named as the system symbol it stands for ("gearshape", "xmark", …), in a colour.
Image {
    id: icona
    property string name
    property color tint: Ink.ink
    property real size: 16

    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size
    fillMode: Image.PreserveAspectFit
    source: name === "" ? "" : Simboli.sorgente(name, tint)
}
