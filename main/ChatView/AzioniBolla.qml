import QtQuick
import QtQuick.Controls.Basic
import Lumetto

// A bubble's row across the thread: the bubble on its sender's side, the reply and go-deeper buttons
// beside it while the pointer is anywhere over the row, and the badge of the deep dive the message
// opened. The model decides which of them a message has.
Item {
    id: azioni
    // The thread view (its `model` is the ThreadModel) and this row's entry.
    property var thread
    property var entry
    default property alias content: holder.data
    property real contentWidth: 0
    property real contentHeight: 0

    readonly property bool mine: azioni.entry.mine
    // The widest the content may be: 430, and never into the buttons' place beside it, which they keep
    // while hidden so the bubble does not move when they appear.
    readonly property real room: Math.min(430, azioni.width - tasti.width - 2)
    width: azioni.thread ? azioni.thread.column : 0
    implicitHeight: contentHeight

    HoverHandler {
        id: hover
    }
    // The context menu opens anywhere along the row.
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: azioni.thread.openMenu(azioni.entry.menu, azioni.entry.ident)
    }

    Item {
        id: holder
        width: azioni.contentWidth
        height: azioni.contentHeight
        x: azioni.mine ? azioni.width - width : 0
    }

    Row {
        id: tasti
        objectName: "tasti"
        anchors.verticalCenter: holder.verticalCenter
        x: azioni.mine ? holder.x - 2 - width : holder.x + holder.width + 2
        // Greetings and echoes have no actions yet: the place stays, the buttons do not show.
        opacity: tasti.enabled ? 1 : 0
        enabled: hover.hovered && azioni.entry.actions === true
        Behavior on opacity {
            NumberAnimation {
                duration: 150
                easing.type: Easing.OutQuad
            }
        }

        Tastino {
            objectName: "replyButton"
            icona: "arrowshape.turn.up.left"
            aiuto: L.reply
            onTap: azioni.thread.model.reply(azioni.entry.ident)
        }
        Tastino {
            objectName: "deeperButton"
            visible: azioni.entry.deeper
            icona: "magnifyingglass"
            aiuto: L.deep
            onTap: azioni.thread.model.deeper(azioni.entry.ident)
        }
    }

    // The deep dive opened from this message, always shown, half over the content's lower corner.
    Item {
        id: badge
        objectName: "badge"
        visible: azioni.entry.badgeTitle !== ""
        width: 22
        height: 22
        x: azioni.mine ? holder.x - 6 : holder.x + holder.width - width + 6
        y: holder.y + holder.height - height + 9

        Sagoma {
            x: 0
            y: 2
            width: 22
            height: 22
            radii: [11, 11, 11, 11]
            fill: Ink.fade(Ink.badgeBottom, 0.35)
        }
        Sagoma {
            anchors.fill: parent
            radii: [11, 11, 11, 11]
            stops: [0, Ink.badgeTop, 1, Ink.badgeBottom]
        }
        Icona {
            anchors.centerIn: parent
            name: "magnifyingglass"
            tint: Ink.onAccent
            size: 12
        }
        MouseArea {
            id: badgeArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: azioni.thread.model.openBranch(azioni.entry.badgeAt)
        }
        ToolTip.visible: badgeArea.containsMouse
        ToolTip.text: azioni.entry.badgeTitle
        ToolTip.delay: 600
    }
}
