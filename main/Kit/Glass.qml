import QtQuick
import Qt5Compat.GraphicalEffects
import Lumetto

// The glass panel look around its content: a translucent rounded fill behind it, a thin gradient border
// over it and a soft shadow below.
Item {
    id: glass
    property real radius: 0
    property color fill: Ink.glass
    default property alias content: holder.data

    RectangularGlow {
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: -12
        glowRadius: 16
        spread: 0
        color: Ink.shadow
        cornerRadius: Math.min(glass.radius, Math.min(glass.width, glass.height) / 2) + glowRadius
    }
    Rectangle {
        anchors.fill: parent
        radius: glass.radius
        color: glass.fill
        antialiasing: true
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    GlassEdge {
        anchors.fill: parent
        radius: glass.radius
    }
}
