import QtQuick
import Lumetto

// The sky backdrop: a vertical three-colour gradient with three large soft clouds. The study palette
// (`verde`) wins over the deep one.
Item {
    id: sky
    property bool deep: false
    property bool verde: false
    // Without its clouds the sky is one gradient, the quickest thing to draw: a window's first frame.
    property bool nuvole: true
    readonly property var colori: Cielo.colori(sky.deep, sky.verde, Ink.scuro)

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: sky.colori[0] }
            GradientStop { position: 0.5; color: sky.colori[1] }
            GradientStop { position: 1; color: sky.colori[2] }
        }
    }
    // The clouds, blurred once per size and appearance (never per frame) and drawn over the sharp
    // gradient.
    Nuvole {
        objectName: "nuvole"
        anchors.fill: parent
        visible: sky.nuvole
    }
}
