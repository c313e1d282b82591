import QtQuick
import Lumetto

// A line of the thread that is only text: a day label, a notice or the assistant's filler. Always plain
// text.
Text {
    id: riga
    property var entry
    property var thread
    readonly property int kind: riga.entry.kind // a day, a notice or the filler

    width: riga.thread ? riga.thread.column : 0
    objectName: riga.kind === ThreadModel.Filler ? "stateLine" : riga.kind === ThreadModel.Day ? "day" : "notice"
    text: riga.entry.text
    textFormat: Text.PlainText
    wrapMode: riga.kind === ThreadModel.Notice ? Text.Wrap : Text.NoWrap
    horizontalAlignment: riga.kind === ThreadModel.Filler ? Text.AlignLeft : Text.AlignHCenter
    topPadding: riga.kind === ThreadModel.Day ? 10 : riga.kind === ThreadModel.Notice ? 8 : 0
    bottomPadding: riga.topPadding
    leftPadding: riga.kind === ThreadModel.Filler ? 6 : 0
    font: riga.kind === ThreadModel.Day ? Ink.mono(11, 0.7) : Qt.font({ pixelSize: riga.kind === ThreadModel.Filler ? 14 : 13,
                                                               italic: riga.kind === ThreadModel.Filler })
    color: riga.kind === ThreadModel.Notice ? Ink.ink2 : Ink.muted
}
