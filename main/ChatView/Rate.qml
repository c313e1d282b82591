import QtQuick
import QtQuick.Controls.Basic
import Lumetto

// One rating toggle under the last answer: its icon filled while on.
Item {
    id: rate
    property var toggle: ({ icon: "", on: false })
    property string help
    property bool starred: false
    signal tap()

    objectName: "rate"
    width: 28
    height: 26
    opacity: rate.toggle.on ? 1 : 0.6

    Icona {
        anchors.centerIn: parent
        name: rate.toggle.icon
        tint: rate.starred && rate.toggle.on ? Ink.starOn : Ink.muted
        size: 15
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: rate.tap()
    }
    ToolTip.visible: area.containsMouse
    ToolTip.text: rate.help
    ToolTip.delay: 600
}
