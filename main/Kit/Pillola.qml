import QtQuick
import QtQuick.Templates as T
import Lumetto

// The study workspace's capsule button: a label (an optional symbol and a text) padded on a capsule,
// filled and outlined as the flags say (the table is Pillole's). Pressed, the whole button fades; off, it
// takes the kit's one disabled look (`Spento.quando`). A caller may set its own `corpo` (font size) on the
// label.
T.Button {
    id: pillola
    property bool primo: false
    property bool rosso: false
    property bool grande: false
    property string simbolo
    property real corpo: Pillole.corpo(grande)
    readonly property color colore: Pillole.testo(primo, rosso, Ink.ink)

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    leftPadding: Pillole.orizzontale(grande)
    rightPadding: Pillole.orizzontale(grande)
    topPadding: Pillole.verticale(grande)
    bottomPadding: Pillole.verticale(grande)
    opacity: Pillole.opacita(down)
    font.pixelSize: corpo
    font.weight: Font.Medium

    contentItem: Row {
        spacing: 5
        Icona {
            anchors.verticalCenter: parent.verticalCenter
            visible: pillola.simbolo !== ""
            name: pillola.simbolo
            size: pillola.corpo
            tint: pillola.colore
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pillola.text
            textFormat: Text.PlainText
            font: pillola.font
            color: pillola.colore
        }
    }
    background: Rectangle {
        radius: height / 2
        antialiasing: true
        color: Pillole.fondo(pillola.primo, Ink.vetro(0.72, Ink.scuro))
        border.width: 1
        border.color: Pillole.bordo(pillola.primo, Ink.edge)
    }
}
