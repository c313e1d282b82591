import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The human check: a title, the widget and a Cancel button. Emits done with the widget's token, or with
// nothing for Cancel (and Escape).
Pane {
    id: sheet
    property url base
    signal done(var token)

    padding: 20
    background: null

    // Escape works like Cancel wherever the focus is in the window, the widget's web view included.
    Shortcut {
        sequence: "Esc"
        onActivated: sheet.done(undefined)
    }

    ColumnLayout {
        spacing: 10
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: L.human
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
        TurnstileWeb {
            objectName: "widget"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 320
            Layout.preferredHeight: 80
            base: sheet.base
            onDone: token => sheet.done(token)
        }
        Button {
            objectName: "cancel"
            Layout.alignment: Qt.AlignHCenter
            text: L.cancel
            onClicked: sheet.done(undefined)
        }
    }
}
