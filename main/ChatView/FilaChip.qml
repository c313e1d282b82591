import QtQuick
import QtQuick.Controls.Basic

// Chips side by side on one line that never wraps: as wide as the chips, and where its place is narrower
// it scrolls sideways (dragged, with a sideways wheel or by its bar), so every chip can be reached whole.
Flickable {
    id: fila
    objectName: "filaChip"
    default property alias chips: row.data
    readonly property bool scorre: contentWidth > width + 0.5

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + (fila.scorre ? barra.height : 0)
    contentWidth: row.implicitWidth
    contentHeight: row.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.horizontal: ScrollBar {
        id: barra
        policy: fila.scorre ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    Row {
        id: row
        spacing: 6
        topPadding: 2
        bottomPadding: 2
    }
}
