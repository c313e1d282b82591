import QtQuick
import Qt5Compat.GraphicalEffects
import Lumetto

// The sky backdrop: a vertical three-colour gradient with three large soft clouds. The study palette
// (`verde`) wins over the deep one.
Item {
    id: sky
    property bool deep: false
    property bool verde: false
    readonly property var colori: Cielo.colori(sky.deep, sky.verde, Ink.scuro)

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: sky.colori[0] }
            GradientStop { position: 0.5; color: sky.colori[1] }
            GradientStop { position: 1; color: sky.colori[2] }
        }
    }
    // The clouds are drawn and blurred at a quarter of the size, then scaled up: a blur as wide as 60
    // points costs little that way and stays smooth.
    Item {
        width: sky.width / 4
        height: sky.height / 4
        scale: 4
        transformOrigin: Item.TopLeft

        Nuvole {
            id: nuvole
            objectName: "nuvole"
            anchors.fill: parent
            visible: false
        }
        GaussianBlur {
            anchors.fill: parent
            source: nuvole
            radius: 32
            samples: 65
            deviation: 60 / 4
            transparentBorder: true
        }
    }
}
