import QtQuick
import Qt5Compat.GraphicalEffects
import Lumetto

// The frame of a study screen (the library page, the notes editor, the code screen): its content clipped
// to a rounded shape, a hairline inside the edge and a soft shadow outside it; no fill of its own, so the
// screen's own background shows. The shadow is drawn once per size into a layer; the content's layer is
// drawn again only when the content changes.
Item {
    id: area
    default property alias content: holder.data
    readonly property real radius: 18

    // The shadow, cut out where the shape stands: a screen that paints no background of its own shows the
    // sky behind it, not the shadow.
    Item {
        id: ombra
        x: -20
        y: -8
        width: area.width + 40
        height: area.height + 40
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: sagoma // qmllint disable unqualified
            invert: true
        }

        RectangularGlow {
            x: 20
            y: 8 + 12
            width: area.width
            height: area.height
            glowRadius: 16
            spread: 0
            color: Ink.areaShadow
            cornerRadius: area.radius + glowRadius
        }
    }
    Item {
        id: sagoma
        width: ombra.width
        height: ombra.height
        visible: false
        layer.enabled: true

        Rectangle {
            x: 20
            y: 8
            width: area.width
            height: area.height
            radius: area.radius
            antialiasing: true
        }
    }

    Item {
        id: holder
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: forma // qmllint disable unqualified
        }
    }
    Rectangle {
        id: forma
        anchors.fill: parent
        radius: area.radius
        antialiasing: true
        visible: false
        layer.enabled: true
    }
    Rectangle {
        objectName: "bordo"
        anchors.fill: parent
        radius: area.radius
        antialiasing: true
        color: "transparent"
        border.width: 1
        border.color: Ink.edge
    }
}
