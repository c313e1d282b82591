import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import Lumetto

// The conversation: a lazy list over the thread model's entries in a centred column, scrolled to the
// end when the model says so. Chips hand their text to `say`, the chat screen's one send path.
ListView {
    id: thread
    objectName: "thread"
    signal say(string text)
    // Keys typed while a message's text had the focus, for the compose field.
    signal typeOn(string text)
    readonly property real column: Math.min(620, width - 40)
    property bool glideToEnd: false

    model: ThreadModel {
        id: entries
        onToEnd: (animated) => {
            thread.glideToEnd = animated
            settle.restart()
        }
    }
    spacing: 5
    topMargin: 16
    bottomMargin: 10
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    cacheBuffer: 600
    reuseItems: true
    // No current row: the view would keep it alive off screen, frozen wherever a jump to the end cut its
    // add transition short (invisible at the top of a long conversation).
    currentIndex: -1
    ScrollBar.vertical: ScrollBar {
        onPressedChanged: if (!pressed) thread.pinned = thread.atEnd()
    }
    delegate: Riga {}
    // Every change of the rows moves on one spring: a new row grows from its bottom corner, rises 6 points
    // and fades in, a removed one fades out, and the rows around them slide to their places. A row whose
    // content changes in place (an echo confirmed) is no insertion, so nothing replays.
    // Rows that a conversation brings as it opens are there already, not arriving: they come in at once.
    add: Chat.loaded ? arrive : null
    Transition {
        id: arrive
        Molla { property: "opacity"; from: 0; to: 1; risposta: 0.3; smorzamento: 0.75 }
        Molla { property: "scale"; from: 0.97; to: 1; risposta: 0.3; smorzamento: 0.75 }
        Molla { property: "rise"; from: 6; to: 0; risposta: 0.3; smorzamento: 0.75 }
    }
    remove: Transition {
        Molla { property: "opacity"; to: 0; risposta: 0.3; smorzamento: 0.75 }
    }
    displaced: Transition {
        Molla { property: "y"; risposta: 0.3; smorzamento: 0.75 }
    }

    // Rows fade out towards the top edge, over its top 4 %.
    layer.enabled: true
    layer.effect: OpacityMask {
        maskSource: fade // qmllint disable unqualified
    }
    Item {
        id: fade
        width: thread.width
        height: thread.height
        visible: false
        layer.enabled: true
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.04; color: Ink.onAccent }
            }
        }
    }

    // A view left at its end stays there when its size changes (the quota line or the reply banner coming
    // under it, the window resized), so its last row is never left cut off below. It scrolled there itself,
    // or the user left it there.
    property bool pinned: true
    function atEnd() {
        return contentY + height >= originY + contentHeight - 1
    }
    function follow() {
        if (pinned && !glide.running)
            Qt.callLater(thread.positionViewAtEnd) // qmllint disable
    }
    onMovementEnded: pinned = atEnd()
    onHeightChanged: follow()
    onWidthChanged: follow()

    // Scrolls once the new rows have their heights.
    Timer {
        id: settle
        interval: 0
        onTriggered: {
            glide.stop()
            thread.pinned = true
            if (!thread.glideToEnd) {
                thread.positionViewAtEnd()
                return
            }
            glide.from = thread.contentY
            glide.to = Math.max(thread.originY - thread.topMargin,
                                thread.originY + thread.contentHeight + thread.bottomMargin - thread.height)
            glide.start()
        }
    }
    NumberAnimation {
        id: glide
        target: thread
        property: "contentY"
        duration: 250
        easing.type: Easing.OutCubic
        onFinished: thread.positionViewAtEnd()
    }

    function openMenu(items, ident) {
        menu.items = items
        menu.ident = ident
        menu.popup()
    }

    Menu {
        id: menu
        objectName: "menu"
        property var items: []
        property real ident: -1
        signal chosen(string action)
        onChosen: (action) => thread.model.choose(menu.ident, action)
        Repeater {
            model: menu.items
            MenuItem {
                id: voce
                required property var modelData
                text: voce.modelData.label
                onTriggered: menu.chosen(voce.modelData.action)
            }
        }
    }
}
