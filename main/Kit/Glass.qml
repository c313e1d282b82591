import QtQuick
import Qt5Compat.GraphicalEffects
import Lumetto

// The glass panel look around its content: a translucent rounded fill behind it, a thin gradient border
// over it and a soft shadow below. The panel and its content are drawn once into a layer, shadow
// included, and again only when something in it changes: a frame of the window for anything else (the
// mascot breathing) then costs one texture here instead of every fill, stroke, shadow and line of text.
Item {
    id: glass
    property real radius: 0
    property color fill: Ink.glass
    default property alias content: holder.data

    Item {
        // The layer reaches past the panel as far as the shadow does.
        x: -20
        y: -8
        width: glass.width + 40
        height: glass.height + 40
        layer.enabled: true

        RectangularGlow {
            x: 20
            y: 8 + 12
            width: glass.width
            height: glass.height
            glowRadius: 16
            spread: 0
            color: Ink.shadow
            cornerRadius: Math.min(glass.radius, Math.min(glass.width, glass.height) / 2) + glowRadius
        }
        Item {
            x: 20
            y: 8
            width: glass.width
            height: glass.height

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
    }
}
