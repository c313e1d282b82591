import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Lumetto

// The chat tab: the header, the deep-dive banner, the thread and the compose area, and a drop target for
// files over all of it. ChatScreen holds the input text and decides every control's state.
Item {
    id: chatView
    // Room kept free at the top for the main window's menu button.
    property real topInset: 16
    readonly property color accent: chatView.palette.highlight

    ChatScreen {
        id: screen
        onScegli: picker.open()
    }

    FileDialog {
        id: picker
        objectName: "picker"
        fileMode: FileDialog.OpenFile
        SceltaFile.leggibile: true
        nameFilters: screen.filtri
        onAccepted: screen.scelto(selectedFile)
    }

    onVisibleChanged: {
        if (visible)
            field.forceActiveFocus()
        else
            screen.leave()
    }
    Component.onCompleted: field.forceActiveFocus()

    // A drop is taken as a copy or not at all: the source is never told the file moved.
    DropArea {
        anchors.fill: parent
        onDropped: (drop) => {
            if (drop.hasUrls && screen.drop(drop.urls, drop.supportedActions)) {
                drop.accept(Qt.CopyAction)
            } else {
                drop.action = Qt.IgnoreAction
                drop.accepted = false
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: Math.max(0, chatView.topInset - 16)
        spacing: 0

        WhoView {
            Layout.alignment: Qt.AlignHCenter
        }

        // The open deep dive and the way back.
        Glass {
            objectName: "deepBanner"
            visible: screen.deepShown
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 620
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 6
            implicitHeight: bannerRow.implicitHeight + 14
            radius: 16
            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 10
                Text {
                    text: screen.deepLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Ink.violet
                }
                Text {
                    objectName: "deepTitle"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    text: screen.deepTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Ink.ink2
                }
                Capsula {
                    objectName: "back"
                    icona: "chevron.left"
                    label: L.back
                    tint: chatView.accent
                    onTap: screen.backToChat()
                }
            }
        }

        Thread {
            id: thread
            Layout.fillWidth: true
            Layout.fillHeight: true
            onSay: (text) => screen.say(text)
            // Typing goes on in the field also when a message's text had taken the focus.
            onTypeOn: (text) => {
                field.forceActiveFocus()
                field.insert(field.cursorPosition, text)
            }
        }

        // The compose area.
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 620
            Layout.topMargin: 8
            Layout.bottomMargin: 12
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 4

            // The message being answered.
            Glass {
                objectName: "replyBanner"
                visible: screen.replyShown
                Layout.fillWidth: true
                implicitHeight: Math.max(replyText.implicitHeight, 26) + 12
                radius: 16
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 8
                    spacing: 8
                    Text {
                        id: replyText
                        text: screen.replyAuthor
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: chatView.accent
                    }
                    Text {
                        objectName: "replyPreview"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: screen.replyPreview
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Ink.ink2
                    }
                    Capsula {
                        objectName: "replyDeeper"
                        visible: screen.replyDeeper
                        label: L.deep
                        tint: chatView.accent
                        onTap: screen.goDeeper()
                    }
                    Icona {
                        objectName: "replyClose"
                        name: "xmark"
                        tint: Ink.muted
                        size: 12
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -6
                            cursorShape: Qt.PointingHandCursor
                            onClicked: screen.closeReply()
                        }
                    }
                }
            }

            Glass {
                objectName: "inputRow"
                Layout.fillWidth: true
                implicitHeight: inputRow.implicitHeight + 10
                radius: 27
                RowLayout {
                    id: inputRow
                    anchors.fill: parent
                    anchors.margins: 5
                    spacing: 6

                    Item {
                        objectName: "attach"
                        Layout.alignment: Qt.AlignBottom
                        implicitWidth: 42
                        implicitHeight: 42
                        Spento.quando: !screen.attachEnabled
                        Icona {
                            anchors.centerIn: parent
                            name: "plus"
                            tint: Ink.ink2
                            size: 20
                        }
                        MouseArea {
                            id: attachArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: screen.attach()
                        }
                        ToolTip.visible: attachArea.containsMouse
                        ToolTip.text: L.attach
                        ToolTip.delay: 600
                    }

                    // While recording: the pulsing dot, the seconds and a way to throw it away.
                    RowLayout {
                        objectName: "recording"
                        visible: screen.rec.on
                        Layout.fillWidth: true
                        Layout.preferredHeight: 42
                        spacing: 8
                        Rectangle {
                            Layout.leftMargin: 4
                            implicitWidth: 9
                            implicitHeight: 9
                            radius: 4.5
                            color: Ink.recording
                            SequentialAnimation on opacity {
                                running: screen.rec.on
                                loops: Animation.Infinite
                                NumberAnimation { to: 0.3; duration: 600; easing.type: Easing.InOutQuad }
                                NumberAnimation { to: 1; duration: 600; easing.type: Easing.InOutQuad }
                            }
                        }
                        Text {
                            text: screen.recTime
                            font: Ink.mono(14)
                            color: Ink.ink
                        }
                        Item { Layout.fillWidth: true }
                        Icona {
                            objectName: "cancelRecording"
                            name: "xmark"
                            tint: Ink.muted
                            size: 13
                            MouseArea {
                                id: cancelArea
                                anchors.fill: parent
                                anchors.margins: -8
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: screen.rec.ferma(false)
                            }
                            ToolTip.visible: cancelArea.containsMouse
                            ToolTip.text: L.cancelRecording
                            ToolTip.delay: 600
                        }
                    }

                    ScrollView {
                        id: scroll
                        visible: !screen.rec.on
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(field.implicitHeight, field.lineHeight * 6 + 22)
                        Layout.alignment: Qt.AlignVCenter

                        TextArea {
                            id: field
                            objectName: "field"
                            // Return sends (the field's submit); Shift+Return makes a new line.
                            signal accepted()
                            readonly property real lineHeight: fontMetrics.height
                            // The screen's text and the field's follow each other both ways.
                            onTextChanged: screen.text = text
                            Connections {
                                target: screen
                                // A text put back after a failed send is taken up where it ends.
                                function onTextChanged() {
                                    if (field.text !== screen.text) {
                                        field.text = screen.text
                                        field.cursorPosition = field.length
                                    }
                                }
                            }
                            onAccepted: screen.submit()
                            Spento.quando: screen.exhausted
                            placeholderText: screen.placeholder
                            placeholderTextColor: Ink.muted
                            wrapMode: TextArea.Wrap
                            topPadding: 11
                            bottomPadding: 11
                            leftPadding: 4
                            rightPadding: 4
                            background: null
                            color: Ink.ink
                            font.pixelSize: 16
                            Keys.onPressed: (event) => {
                                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                        && !(event.modifiers & Qt.ShiftModifier)) {
                                    event.accepted = true
                                    field.accepted()
                                }
                            }
                            FontMetrics {
                                id: fontMetrics
                                font: field.font
                            }
                        }
                    }

                    Item {
                        objectName: "send"
                        Layout.alignment: Qt.AlignBottom
                        implicitWidth: 42
                        implicitHeight: 42
                        Spento.quando: screen.exhausted
                        Sagoma {
                            anchors.fill: parent
                            radii: [21, 21, 21, 21]
                            stops: [0, Ink.fade(chatView.accent, 0.8), 1, chatView.accent]
                        }
                        Icona {
                            anchors.centerIn: parent
                            name: screen.sendIcon
                            tint: Ink.onAccent
                            size: 18
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: screen.micOrSend()
                        }
                    }
                }
            }

            Text {
                objectName: "left"
                visible: screen.leftShown
                Layout.alignment: Qt.AlignHCenter
                text: screen.leftLine
                textFormat: Text.PlainText
                font: Ink.mono(11)
                color: Ink.muted
            }
        }
    }
}
