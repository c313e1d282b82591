import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Lumetto

// The main window's content: the sky, the sidebar (docked when the window is wide, else a slide-over
// behind the menu button), the selected tab and the human-check sheet. RootLayout decides and places;
// this file binds and animates. The accent tint reaches every selection and highlight inside.
Item {
    id: root
    readonly property color tint: frame.tint

    palette.highlight: frame.tint

    RootLayout {
        id: frame
        objectName: "frame"
        width: root.width
        height: root.height
        sheetWidth: sheet.implicitWidth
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
            x: frame.dockedRect.x
            y: frame.dockedRect.y
            width: frame.dockedRect.width
            height: frame.dockedRect.height
            studio: frame.studio
            chiudibile: true
            tint: frame.tint
            onChiudi: frame.chiudiLato()
        }

        Item {
            objectName: "scheda"
            x: frame.tabRect.x
            width: frame.tabRect.width
            height: frame.tabRect.height

            ChatView {
                objectName: "chatView"
                anchors.fill: parent
                visible: frame.chatTab
                topInset: frame.chatTop
            }
            Loader {
                id: aulario
                objectName: "aularioTab"
                // Made the first time the study tab shows and kept while the window lives: coming back to
                // the tab finds the open notes as they were, without laying them out again.
                readonly property bool voluto: frame.workspace
                anchors.fill: parent
                active: false
                visible: voluto
                onVolutoChanged: if (voluto) active = true
                Component.onCompleted: active = voluto
                source: "../Aulario/AularioView.qml"
                // The column's bar makes room for the menu button over its top left corner.
                Binding {
                    target: aulario.item
                    when: aulario.item !== null
                    property: "rientro"
                    value: frame.menuButton ? frame.menuRect.x + frame.menuRect.width - frame.tabRect.x : 0
                }
            }
            NonDisponibile {
                objectName: "nonDisponibile"
                anchors.fill: parent
                visible: frame.placeholder
            }
        }

        Glass {
            objectName: "menuButton"
            visible: frame.menuButton
            x: frame.menuRect.x
            y: frame.menuRect.y
            width: frame.menuRect.width
            height: frame.menuRect.height
            radius: width / 2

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
        color: Ink.scrim
        opacity: frame.slideOver ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: frame.animato
            Molla { risposta: 0.35; smorzamento: 0.9 }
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
        x: frame.slideOverRect.x
        y: frame.slideOverRect.y
        width: frame.slideOverRect.width
        height: frame.slideOverRect.height
        visible: x > frame.slideOverOutX
        Behavior on x {
            enabled: frame.animato
            Molla { risposta: 0.35; smorzamento: 0.9 }
        }

        // Made the first time the panel comes out, then kept: most windows are wide enough for the
        // docked sidebar and never show this one.
        property bool usato: false
        onVisibleChanged: if (visible) usato = true

        Loader {
            anchors.fill: parent
            active: pannello.usato
            sourceComponent: Item {
                // The material: what lies behind the panel, blurred, in the panel's rounded shape.
                ShaderEffectSource {
                    id: dietro
                    anchors.fill: parent
                    sourceItem: backdrop // qmllint disable unqualified
                    sourceRect: Qt.rect(pannello.x, pannello.y, pannello.width, pannello.height) // qmllint disable unqualified
                    live: pannello.visible // qmllint disable unqualified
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
                    color: Ink.panel
                    opacity: 0.72
                }
                Side {
                    anchors.fill: parent
                    studio: frame.studio // qmllint disable unqualified
                    tint: frame.tint // qmllint disable unqualified
                }
            }
        }
    }

    Popup {
        id: sheet
        objectName: "sheet"
        parent: T.Overlay.overlay
        x: frame.sheetX
        y: 0
        visible: Chat.needsHuman
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        padding: 0
        palette.highlight: frame.tint // popups take the window's palette, not the view's
        background: Rectangle {
            radius: 12
            color: Ink.sheet
            border.color: Ink.line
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

}
