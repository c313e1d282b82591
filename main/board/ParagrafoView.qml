import QtQuick
import Lumetto

// A paragraph with deep-dive words: a click on one opens its card under the text, a click on the same
// word closes it.
Column {
    id: root

    property var elemento
    readonly property alias logica: logica

    spacing: 8

    Paragrafo {
        id: logica
        elemento: root.elemento
    }

    Text {
        objectName: "paragrafo"
        width: root.width
        text: logica.testo
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        color: Ink.gesso
        linkColor: Ink.approfondimento
        font.family: Ink.mark(16).family
        font.pixelSize: 16
        lineHeightMode: Text.FixedHeight
        lineHeight: 16 * 1.25 + 4
        onLinkActivated: link => logica.clic(link)
    }

    Rectangle {
        objectName: "scheda"
        width: root.width
        height: riga.implicitHeight + 24
        visible: opacity > 0
        opacity: logica.aperta >= 0 ? 1 : 0
        radius: 10
        color: Ink.approfondimentoFondo
        transform: Translate { y: logica.aperta >= 0 ? 0 : -4; Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } } }
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }

        Row {
            id: riga
            x: 12
            y: 12
            spacing: 12
            FotoTonda {
                visible: logica.conImmagine
                width: 90
                height: 90
                radius: 8
                source: logica.immagine
                fillMode: Image.PreserveAspectCrop
            }
            Column {
                spacing: 4
                width: root.width - 24 - (logica.conImmagine ? 102 : 0)
                Text {
                    width: parent.width
                    text: logica.parola
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Ink.gesso
                }
                Text {
                    width: parent.width
                    text: logica.spiegazione
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: Ink.gesso
                }
            }
        }
    }
}
