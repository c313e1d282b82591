import QtQuick
import Lumetto

// Message text with its links: the model escaped the server's text and added only the link tags. A
// link opens on a click, and only when it is http, https or mailto.
Text {
    id: testo
    textFormat: Text.StyledText
    wrapMode: Text.Wrap
    font.pixelSize: 15
    lineHeight: 1.1
    onLinkActivated: (link) => {
        if (Collegamenti.apribile(link))
            Qt.openUrlExternally(link)
    }
    HoverHandler {
        cursorShape: testo.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
