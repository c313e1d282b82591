import QtQuick
import QtQuick.Controls.Basic
import Lumetto

// The conversation: a lazy list over the thread model's entries in a centred column, scrolled to the
// end when the model says so. Chips hand their text to `say`, the chat screen's one send path.
ListView {
    id: thread
    objectName: "thread"
    signal say(string text)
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
    ScrollBar.vertical: ScrollBar {}
    delegate: Riga {}
    // Every change of the rows moves on one spring: a new row grows from its bottom corner and fades in, a
    // removed one fades out, and the rows around them slide to their places. A row whose content changes in
    // place (an echo confirmed) is no insertion, so nothing replays.
    add: Transition {
        Molla { property: "opacity"; from: 0; to: 1; risposta: 0.3; smorzamento: 0.75 }
        Molla { property: "scale"; from: 0.97; to: 1; risposta: 0.3; smorzamento: 0.75 }
    }
    remove: Transition {
        Molla { property: "opacity"; to: 0; risposta: 0.3; smorzamento: 0.75 }
    }
    displaced: Transition {
        Molla { property: "y"; risposta: 0.3; smorzamento: 0.75 }
    }

    // Scrolls once the new rows have their heights.
    Timer {
        id: settle
        interval: 0
        onTriggered: {
            glide.stop()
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
