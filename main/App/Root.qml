import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Lumetto

// The main window's content: the sky, the sidebar (docked when the window is wide, else a slide-over
// behind the menu button), the selected tab and the human-check sheet. RootLayout decides; this file
// lays out and animates.
Item {
    id: root

    RootLayout {
        id: frame
        objectName: "frame"
        width: root.width
        c: Chat.c
        acceso: Lezione.acceso
    }

    // Everything behind the slide-over, which its material blurs.
    Item {
        id: backdrop
        anchors.fill: parent

        Sky {
            objectName: "sky"
            anchors.fill: parent
            deep: frame.deep
            verde: !frame.chatTab
        }

        Side {
            objectName: "dockedSide"
            visible: frame.docked
            x: 16
            y: 16
            width: frame.sideWidth
            height: root.height - 32
            studio: frame.studio
            chiudibile: true
            tint: frame.tint
            onChiudi: frame.chiudiLato()
        }

        Item {
            objectName: "scheda"
            x: frame.docked ? 16 + frame.sideWidth : 0
            width: root.width - x
            height: root.height

            ChatView {
                objectName: "chatView"
                anchors.fill: parent
                visible: frame.chatTab
                topInset: frame.menuButton ? frame.menuTop + 42 + 8 : 16
            }
            Loader {
                objectName: "aularioTab"
                anchors.fill: parent
                active: !frame.chatTab && frame.acceso
                sourceComponent: aularioTab
            }
            NonDisponibile {
                objectName: "nonDisponibile"
                anchors.fill: parent
                visible: !frame.chatTab && !frame.acceso
            }
        }

        Glass {
            objectName: "menuButton"
            visible: frame.menuButton
            x: 16
            y: frame.menuTop
            width: 42
            height: 42
            radius: 21

            AbstractButton {
                anchors.fill: parent
                background: null
                contentItem: Item {
                    Icona {
                        anchors.centerIn: parent
                        name: "line.3.horizontal"
                        size: 18
                        tint: Ink.ink2
                    }
                }
                onClicked: frame.premiMenu()
            }
        }
    }

    Rectangle {
        id: scrim
        objectName: "scrim"
        anchors.fill: parent
        color: Qt.rgba(0.12, 0.16, 0.24, 0.12)
        opacity: frame.slideOver ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: frame.animato
            NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
        }
        MouseArea {
            anchors.fill: parent
            enabled: frame.slideOver
            onClicked: frame.chiudiMenu()
        }
    }

    Item {
        id: pannello
        objectName: "slideOver"
        x: frame.slideOver ? 10 : -width - 10
        y: 10
        width: frame.sideWidth
        height: root.height - 20
        visible: x > -width - 10
        Behavior on x {
            enabled: frame.animato
            NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
        }

        // The material: what lies behind the panel, blurred, in the panel's rounded shape.
        ShaderEffectSource {
            id: dietro
            anchors.fill: parent
            sourceItem: backdrop
            sourceRect: Qt.rect(pannello.x, pannello.y, pannello.width, pannello.height)
            live: pannello.visible
            visible: false
        }
        FastBlur {
            id: sfocato
            anchors.fill: parent
            source: dietro
            radius: 48
            visible: false
        }
        Rectangle {
            id: forma
            anchors.fill: parent
            radius: 26
            visible: false
        }
        OpacityMask {
            anchors.fill: parent
            source: sfocato
            maskSource: forma
        }
        Rectangle {
            anchors.fill: parent
            radius: 26
            color: Ink.dyn(0xF0F5FA, 0x141C2B, Ink.scuro)
            opacity: 0.72
        }
        Side {
            anchors.fill: parent
            studio: frame.studio
            tint: frame.tint
        }
    }

    Popup {
        id: sheet
        objectName: "sheet"
        parent: T.Overlay.overlay
        x: Math.round((root.width - implicitWidth) / 2)
        y: 0
        visible: Chat.needsHuman
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        padding: 0
        background: Rectangle {
            radius: 12
            color: Ink.dyn(0xF4F7FB, 0x1E2638, Ink.scuro)
            border.color: Qt.rgba(Ink.ink.r, Ink.ink.g, Ink.ink.b, 0.12)
        }
        contentItem: Loader {
            active: sheet.visible
            focus: true
            sourceComponent: TurnstileSheet {
                objectName: "turnstile"
                base: Chat.server
                onDone: token => Chat.humanDone(token)
            }
        }
    }

    Component {
        id: aularioTab
        AularioView {}
    }
}
