import QtQuick
import Lumetto

// A line of the thread that is only text: a day label, a notice or the assistant's filler. Always plain
// text.
Text {
    id: riga
    property var entry
    property var thread
    readonly property string kind: riga.entry.kind

    width: riga.thread ? riga.thread.column : 0
    objectName: riga.kind === "filler" ? "stateLine" : riga.kind
    text: riga.entry.text
    textFormat: Text.PlainText
    wrapMode: riga.kind === "notice" ? Text.Wrap : Text.NoWrap
    horizontalAlignment: riga.kind === "filler" ? Text.AlignLeft : Text.AlignHCenter
    topPadding: riga.kind === "day" ? 10 : riga.kind === "notice" ? 8 : 0
    bottomPadding: riga.topPadding
    leftPadding: riga.kind === "filler" ? 6 : 0
    font: riga.kind === "day" ? Ink.mono(11, 0.7) : Qt.font({ pixelSize: riga.kind === "filler" ? 14 : 13,
                                                               italic: riga.kind === "filler" })
    color: riga.kind === "notice" ? Ink.ink2 : Ink.muted
}
