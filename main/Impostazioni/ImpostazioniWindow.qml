import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The settings window: a stand-in with its four tabs, the selection bound to "impostazioni-scheda"
// through Impostazioni.scheda.
// The tabs' contents come with the settings issue.
Window {
    id: finestra
    title: L.settings
    width: 480
    height: 340
    color: Ink.panel

    component Tab: AbstractButton {
        id: tab
        property string valore
        property string icona
        readonly property bool scelta: Impostazioni.scheda === tab.valore

        implicitWidth: 96
        implicitHeight: 52
        background: Rectangle {
            radius: 8
            color: tab.scelta ? Ink.selectedFill : "transparent"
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
        onClicked: Impostazioni.scheda = tab.valore
    }

    RowLayout {
        objectName: "tabs"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 10
        spacing: 4

        Tab { valore: "generale"; icona: "gearshape"; text: L.tabGeneral }
        Tab { valore: "tasti"; icona: "keyboard"; text: L.tabShortcuts }
        Tab { valore: "uso"; icona: "chart.bar"; text: L.tabUsage }
        Tab { valore: "bug"; icona: "ladybug"; text: L.tabBug }
    }
}
