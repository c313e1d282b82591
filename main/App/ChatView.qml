import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The chat tab: the thread's rows as plain lines and a one-line field that sends to the server. The chat
// window proper replaces it. ChatTab decides what each line says and how it looks. Every text from the
// server is plain text.
Item {
    id: chatView
    // Room kept free at the top for the main window's menu button.
    property real topInset: 16

    ChatTab {
        id: tab
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: chatView.topInset
        anchors.bottomMargin: 16
        spacing: 8

        // The mascot follows the assistant's activity and sits on the window's sky.
        BuddyView {
            objectName: "buddy"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 120
            Layout.preferredHeight: 96
            stato: Chat.state
            deep: tab.deep
            notte: Ink.scuro
        }

        ListView {
            id: thread
            objectName: "thread"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            model: tab.lines
            onCountChanged: positionViewAtEnd()
            delegate: Item {
                id: row
                required property string line
                required property bool notice
                required property real rowOpacity
                width: ListView.view.width
                implicitHeight: label.implicitHeight

                Text {
                    id: label
                    objectName: "line"
                    width: row.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.italic: row.notice
                    color: row.notice ? Ink.muted : Ink.ink
                    opacity: row.rowOpacity
                    text: row.line
                }
            }
        }

        Text {
            objectName: "stateLine"
            visible: tab.stateShown
            text: tab.stateLine
            textFormat: Text.PlainText
            font.italic: true
            font.pixelSize: 13
            color: Ink.muted
        }

        Glass {
            Layout.fillWidth: true
            implicitHeight: 44
            radius: 22
            fill: Ink.glassStrong

            TextField {
                id: field
                objectName: "field"
                anchors.fill: parent
                leftPadding: 18
                rightPadding: 18
                background: null
                color: Ink.ink
                placeholderText: L.message
                placeholderTextColor: Ink.muted
                font.pixelSize: 14
                onAccepted: {
                    Chat.send(text)
                    text = ""
                }
                // A failed send gives its text back.
                Connections {
                    target: Chat
                    function onRipristinoChanged() {
                        if (Chat.ripristino !== undefined)
                            field.text = Chat.takeRipristino()
                    }
                }
            }
        }
    }
}
