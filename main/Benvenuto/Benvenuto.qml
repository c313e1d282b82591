import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The onboarding window: a stand-in showing the introduction's first page. Every way out (the button,
// Esc, closing the window) goes through BenvenutoFinestra.chiudi(), which stores "benvenuto-visto".
Window {
    id: finestra
    title: L.lumetto
    width: 620
    height: 460
    color: Ink.backdrop
    onClosing: BenvenutoFinestra.chiudi()

    Sky {
        anchors.fill: parent
    }

    Glass {
        anchors.centerIn: parent
        width: Math.min(560, parent.width - 40)
        height: card.implicitHeight + 80
        radius: 32
        fill: Ink.vetro(0.25, Ink.scuro)

        ColumnLayout {
            id: card
            anchors.centerIn: parent
            width: parent.width - 80
            spacing: 22
            focus: true
            Keys.onEscapePressed: BenvenutoFinestra.chiudi()

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 12
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: L.welcomeTitle
                    font: Ink.mark(30)
                    color: Ink.ink
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: L.welcomeText
                    font.pixelSize: 15
                    color: Ink.ink2
                    wrapMode: Text.Wrap
                }
            }
            AbstractButton {
                id: inizia
                objectName: "start"
                Layout.alignment: Qt.AlignHCenter
                text: L.welcomeStart
                leftPadding: 22
                rightPadding: 22
                topPadding: 10
                bottomPadding: 10
                background: Rectangle {
                    radius: height / 2
                    gradient: Gradient {
                        GradientStop { position: 0; color: Ink.blueLight }
                        GradientStop { position: 1; color: Ink.blue }
                    }
                }
                contentItem: Text {
                    text: inizia.text
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Ink.onAccent
                }
                onClicked: BenvenutoFinestra.chiudi()
            }
        }
    }
}
