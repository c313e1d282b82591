import QtQuick
import Lumetto

// One entry of the thread, drawn by the view of its kind inside the thread's centred column.
Item {
    id: riga
    required property var model
    required property string kind
    readonly property var thread: ListView.view

    width: riga.thread ? riga.thread.width : 0
    // New rows grow from the bottom corner on the sender's side and rise by `rise` points.
    transformOrigin: riga.model.mine ? Item.BottomRight : Item.BottomLeft
    property real rise: 0
    transform: Translate { y: riga.rise }
    implicitHeight: loader.implicitHeight
    height: implicitHeight

    Loader {
        id: loader
        // Rows that span the column take its width themselves; chips, rating and dots keep their own.
        x: riga.thread ? (riga.thread.width - riga.thread.column) / 2 : 0
        Component.onCompleted: {
            const files = {
                day: "RigaTesto.qml", notice: "RigaTesto.qml", filler: "RigaTesto.qml", gap: "RigaVuota.qml",
                bubble: "Bubble.qml", chips: "RigaChips.qml", offer: "RigaOfferta.qml", rate: "RigaVoto.qml",
                dots: "Dots.qml"
            }
            loader.setSource(files[riga.kind], riga.kind === "dots" ? {} : { entry: riga.model, thread: riga.thread })
        }
    }
}
