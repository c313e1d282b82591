import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// A plain window over the main chat: the thread's rows and a one-line field that sends to the server.
ApplicationWindow {
    id: window
    width: 520
    height: 640
    visible: true
    title: "Lumetto"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        ListView {
            id: thread
            objectName: "thread"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            model: Chat.rows
            onCountChanged: positionViewAtEnd()
            delegate: Item {
                id: row
                required property string kind
                required property string text
                required property string from
                required property bool local
                width: ListView.view.width
                implicitHeight: line.implicitHeight
                Label {
                    id: line
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: row.kind === "notice" ? "· " + row.text : (row.from === "me" ? L.you : "Lumetto") + ": " + row.text
                    opacity: row.local ? 0.55 : 1
                    font.italic: row.kind === "notice"
                }
            }
        }

        Label {
            objectName: "stateLine"
            visible: Chat.typing || Chat.filler !== undefined
            text: Chat.filler !== undefined ? Chat.filler : L.state(Chat.state)
            font.italic: true
            opacity: 0.7
        }

        TextField {
            id: field
            objectName: "field"
            Layout.fillWidth: true
            placeholderText: L.message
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
