import QtQuick
import Qt5Compat.GraphicalEffects
import Lumetto

// One message: the user's on the right in the blue gradient, the assistant's on the left on glass, with
// the quote it answers, a picture, a document chip, the file it offers or a voice note, and its text
// with links. Everything it shows comes from its entry of the thread model.
AzioniBolla {
    id: bubble
    objectName: "bubble"
    readonly property real maxContent: bubble.room - 28
    readonly property color foreground: bubble.mine ? Ink.onAccent : Ink.ink
    readonly property color tint: bubble.mine ? Ink.onAccent : Ink.blue

    contentWidth: column.width + 28
    contentHeight: column.height + 18
    opacity: bubble.entry.bubbleOpacity

    Sagoma {
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: -4
        visible: bubble.mine
        radii: bubble.entry.radii
        fill: Ink.fade(Ink.blue, 0.2)
    }
    Sagoma {
        objectName: "shape"
        anchors.fill: parent
        radii: bubble.entry.radii
        fill: Ink.glassStrong
        stops: bubble.mine ? [0, Ink.bubbleTop, 0.5, Ink.blue, 1, Ink.bubbleBottom] : []
    }

    Column {
        id: column
        x: 14
        y: 9
        spacing: 6
        // As wide as the widest part, the texts measured as laid out (they wrap at the widest allowed).
        width: Math.ceil(Math.min(bubble.maxContent,
                                  Math.max(quote.visible ? quoteText.contentWidth + 18 : 0,
                                           pictureBox.visible ? pictureBox.width : 0,
                                           doc.visible ? doc.implicitWidth : 0,
                                           file.visible ? file.implicitWidth : 0,
                                           whole.visible ? whole.implicitWidth : 0,
                                           voice.visible ? (voiceText.visible ? voiceText.contentWidth : 0)
                                                           + (play.visible ? 26 : 0) : 0,
                                           body.visible ? body.contentWidth : 0)))

        // The message this one answers.
        Rectangle {
            id: quote
            objectName: "quote"
            visible: bubble.entry.quoteAuthor !== ""
            width: column.width
            height: quoteColumn.implicitHeight + 10
            radius: 10
            clip: true
            color: bubble.mine ? Ink.fade(Ink.onAccent, 0.18) : Ink.fade(Ink.blue, 0.08)
            Rectangle {
                width: 3
                height: parent.height
                color: bubble.mine ? Ink.onAccent : Ink.blue
            }
            Column {
                id: quoteColumn
                x: 9
                y: 5
                width: column.width - 18
                spacing: 1
                Text {
                    text: bubble.entry.quoteAuthor
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: bubble.mine ? Ink.fade(Ink.onAccent, 0.92) : Ink.ink2
                }
                Text {
                    id: quoteText
                    width: bubble.maxContent - 18
                    text: bubble.entry.quoteText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: bubble.mine ? Ink.fade(Ink.onAccent, 0.92) : Ink.ink2
                }
            }
        }

        // The picture, its corners rounded.
        Item {
            id: pictureBox
            objectName: "picture"
            visible: bubble.entry.picture !== ""
            width: picture.implicitWidth > 0 ? Math.min(260, bubble.maxContent, picture.implicitWidth) : 0
            height: picture.implicitWidth > 0 ? width * picture.implicitHeight / picture.implicitWidth : 0
            Image {
                id: picture
                anchors.fill: parent
                visible: false
                source: bubble.entry.picture
                asynchronous: true
                fillMode: Image.PreserveAspectFit
            }
            Rectangle {
                id: pictureMask
                anchors.fill: parent
                visible: false
                radius: 14
            }
            OpacityMask {
                anchors.fill: parent
                visible: pictureBox.visible
                source: picture
                maskSource: pictureMask
            }
        }

        ChipRiga {
            id: doc
            objectName: "docChip"
            room: bubble.maxContent
            visible: bubble.entry.doc !== undefined
            caption: bubble.entry.doc ?? ({})
            foreground: bubble.foreground
        }

        ChipRiga {
            id: file
            objectName: "fileChip"
            room: bubble.maxContent
            visible: bubble.entry.file !== undefined
            caption: bubble.entry.file ?? ({})
            foreground: bubble.foreground
            clickable: true
            onTap: bubble.thread.model.openFile(bubble.entry.ident)
        }

        Row {
            id: voice
            objectName: "voice"
            visible: bubble.entry.voice !== undefined
            spacing: 8
            Icona {
                id: play
                objectName: "play"
                visible: bubble.entry.playable
                name: bubble.entry.playIcon
                tint: bubble.foreground
                size: 16
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bubble.thread.model.play(bubble.entry.ident)
                }
            }
            TestoBolla {
                id: voiceText
                visible: text !== ""
                width: bubble.maxContent - (play.visible ? 26 : 0)
                text: bubble.entry.voice ?? ""
                color: bubble.foreground
                linkColor: bubble.tint
            }
        }

        TestoMessaggio {
            id: body
            objectName: "body"
            visible: bubble.entry.body
            width: bubble.maxContent
            markup: bubble.entry.text
            color: bubble.foreground
            linkColor: bubble.tint
            onTyped: (text) => bubble.thread.typeOn(text)
        }

        // A text too long to show whole: the rest is read as a file.
        ChipRiga {
            id: whole
            objectName: "wholeChip"
            room: bubble.maxContent
            visible: bubble.entry.whole !== undefined
            caption: bubble.entry.whole ?? ({})
            foreground: bubble.foreground
            clickable: true
            onTap: bubble.thread.model.openWhole(bubble.entry.ident)
        }
    }
}
