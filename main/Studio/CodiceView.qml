import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The code screen: the editor page, and under it, while there is a run's output or error, the output
// pane (at most 200 high, scrolling).
ColumnLayout {
    objectName: "codice"
    spacing: 0

    IDE {
        objectName: "ide"
        Layout.fillWidth: true
        Layout.fillHeight: true
        nome: Codice.aperto
    }

    Rectangle {
        objectName: "pannello"
        visible: Codice.pannello
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(200, esito.implicitHeight)
        color: Ink.outputFondo

        ScrollView {
            anchors.fill: parent
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            Column {
                id: esito
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                topPadding: 10
                bottomPadding: 10

                TextEdit {
                    objectName: "output"
                    width: esito.width - esito.leftPadding - esito.rightPadding
                    visible: Codice.output !== ""
                    text: Codice.output
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font: Ink.mono(13)
                    color: Ink.outputTesto
                    selectionColor: Ink.blue
                }
                TextEdit {
                    objectName: "errore"
                    width: esito.width - esito.leftPadding - esito.rightPadding
                    visible: Codice.errore !== ""
                    text: Codice.errore
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font: Ink.mono(13)
                    color: Ink.outputErrore
                    selectionColor: Ink.blue
                }
            }
        }
    }
}
