import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Lumetto

// The two-tab switch between the chat and the study workspace. It writes "scheda"; a disc slides
// behind the selected tab.
Glass {
    id: schede
    readonly property Item selezionata: Scheda.chat ? chat : aulario

    radius: height / 2
    fill: Ink.glass
    implicitHeight: row.implicitHeight + 6

    component Voce: AbstractButton {
        id: voce
        property string valore
        property bool alpha: false
        property bool selezionata: false

        topPadding: 6
        bottomPadding: 6
        background: null
        contentItem: RowLayout {
            spacing: 5
            opacity: voce.selezionata ? 1 : 0.7
            Item {
                Layout.fillWidth: true
            }
            Text {
                text: voce.text
                font.pixelSize: 13
                font.weight: Font.Medium
                color: voce.selezionata && voce.alpha ? Ink.studioTab : Ink.ink
            }
            Label {
                visible: voce.alpha
                leftPadding: 4
                rightPadding: 4
                text: L.alphaMark
                font: Ink.mono(9)
                color: Ink.orange
                background: Rectangle {
                    radius: 5
                    color: Ink.orangeFill
                }
            }
            Item {
                Layout.fillWidth: true
            }
        }
        onClicked: Scheda.scegli(voce.valore)
    }

    RectangularGlow {
        anchors.fill: disco
        anchors.topMargin: 1
        anchors.bottomMargin: -1
        glowRadius: 2
        spread: 0
        cornerRadius: disco.radius + glowRadius
        color: Ink.discShadow
    }
    Rectangle {
        id: disco
        objectName: "disco"
        x: schede.selezionata.x + row.x
        y: row.y
        width: schede.selezionata.width
        height: row.height
        radius: height / 2
        color: Ink.vetro(0.85, Ink.scuro)
        Behavior on x {
            Molla { risposta: 0.3; smorzamento: 0.85 }
        }
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 3
        spacing: 2

        Voce {
            id: chat
            objectName: "tabChat"
            Layout.preferredWidth: (row.width - row.spacing) / 2
            text: L.chatTab
            valore: "chat"
            selezionata: Scheda.chat
        }
        Voce {
            id: aulario
            objectName: "tabAulario"
            Layout.preferredWidth: (row.width - row.spacing) / 2
            text: L.aulario
            valore: "aulario"
            alpha: true
            selezionata: !Scheda.chat
        }
    }
}
