import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// A clickable row of the sidebar: a title (with an optional symbol before it) and an optional second
// line. The current row differs only by weight and colour.
AbstractButton {
    id: fact
    property string icona
    property var sub // a text, or undefined for no second line
    property bool strong: false
    readonly property color tinta: fact.strong ? Ink.ink : Ink.ink2

    leftPadding: 10
    rightPadding: 10
    topPadding: 4
    bottomPadding: 4
    background: null

    contentItem: ColumnLayout {
        spacing: 2

        RowLayout {
            spacing: 6
            Layout.fillWidth: true

            Icona {
                visible: fact.icona !== ""
                name: fact.icona
                size: 12
                tint: fact.tinta
            }
            Text {
                Layout.fillWidth: true
                text: fact.text
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: fact.strong ? Font.DemiBold : Font.Normal
                color: fact.tinta
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        Text {
            Layout.fillWidth: true
            visible: fact.sub !== undefined
            text: fact.sub !== undefined ? fact.sub : ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Ink.muted
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
