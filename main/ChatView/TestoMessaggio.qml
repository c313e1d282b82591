import QtQuick
import Lumetto

// A message's text with its links, selectable with the mouse and copied with the usual keys: the model
// escaped the server's text and added only the link tags. A link opens on a click, and only when it is
// http, https or mailto. Keys typed while it has the focus go on to the compose field.
TextEdit {
    id: testo
    // The escaped text with its link tags, and what it is drawn in.
    property string markup
    property color linkColor: Ink.blue
    // Where typed keys go on to.
    signal typed(string text)

    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    font.pixelSize: 15
    selectionColor: Ink.fade(testo.linkColor, 0.35)
    selectedTextColor: testo.color
    text: testo.html(testo.markup, testo.linkColor)
    // Spaces as sent, lines 1.1 apart, links in the bubble's tint.
    function html(markup, link) {
        return "<div style=\"white-space: pre-wrap; line-height: 110%\">"
               + markup.replace(/<a href=/g, "<a style=\"color: " + link + "\" href=") + "</div>"
    }
    onLinkActivated: (link) => {
        if (Collegamenti.apribile(link))
            Qt.openUrlExternally(link)
    }
    Keys.onPressed: (event) => {
        const plain = !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
        if (plain && event.text.length > 0 && event.text.charCodeAt(0) >= 32) {
            event.accepted = true
            testo.typed(event.text)
        }
    }
    HoverHandler {
        cursorShape: testo.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
