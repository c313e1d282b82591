import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The settings window: a stand-in with its four tabs, the selection bound to "impostazioni-scheda".
// The tabs' contents come with the settings issue.
Window {
    id: finestra
    title: L.s("Settings", "Impostazioni")
    width: 480
    height: 340
    color: Ink.dyn(0xF0F5FA, 0x141C2B, Ink.scuro)

    Setting {
        id: scheda
        key: "impostazioni-scheda"
    }

    component Tab: AbstractButton {
        id: tab
        property string valore
        property string icona
        property Setting setting
        readonly property bool scelta: (tab.setting.value === undefined ? "generale" : tab.setting.value) === tab.valore

        implicitWidth: 96
        implicitHeight: 52
        background: Rectangle {
            radius: 8
            color: tab.scelta ? Qt.rgba(Ink.ink.r, Ink.ink.g, Ink.ink.b, 0.08) : "transparent"
        }
        contentItem: ColumnLayout {
            spacing: 3
            Icona {
                Layout.alignment: Qt.AlignHCenter
                name: tab.icona
                size: 20
                tint: tab.scelta ? Ink.blue : Ink.ink2
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: tab.text
                font.pixelSize: 11
                color: tab.scelta ? Ink.blue : Ink.ink2
            }
        }
        onClicked: tab.setting.value = tab.valore
    }

    RowLayout {
        objectName: "tabs"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 10
        spacing: 4

        Tab { setting: scheda; valore: "generale"; icona: "gearshape"; text: L.s("General", "Generale") }
        Tab { setting: scheda; valore: "tasti"; icona: "keyboard"; text: L.s("Shortcuts", "Scorciatoie") }
        Tab { setting: scheda; valore: "uso"; icona: "chart.bar"; text: L.s("Usage", "Utilizzo") }
        Tab { setting: scheda; valore: "bug"; icona: "ladybug"; text: L.s("Report a bug", "Segnala un bug") }
    }
}
