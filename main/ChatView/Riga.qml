import QtQuick
import Lumetto

// One entry of the thread, drawn by the view of its kind inside the thread's centred column.
Item {
    id: riga
    required property var model
    required property int kind // ThreadModel.Kind
    readonly property var thread: ListView.view

    width: riga.thread ? riga.thread.width : 0
    // New rows grow from the bottom corner on the sender's side and rise by `rise` points.
    transformOrigin: riga.model.mine ? Item.BottomRight : Item.BottomLeft
    property real rise: 0
    transform: Translate { y: riga.rise }
    implicitHeight: loader.implicitHeight
    height: implicitHeight

    // Rows scrolled out of view wait in the list's pool and come back for other entries: making a row
    // anew for every message that scrolls in would cost each frame of a scroll several times a plain
    // list's. The entry object stays the same (it moves to the new index), so a view of the same kind
    // follows it by its bindings; another kind gets its own view.
    ListView.onReused: {
        // A row whose arrival was cut short (a jump of the view stops the list's transitions) kept the
        // opacity, scale and rise it had reached; it comes back whole.
        riga.opacity = 1
        riga.scale = 1
        riga.rise = 0
        if (riga.kind !== riga.shown)
            riga.mostra()
    }
    property int shown: -1 // the kind whose view the loader holds

    Loader {
        id: loader
        // Rows that span the column take its width themselves; chips, rating and dots keep their own.
        x: riga.thread ? (riga.thread.width - riga.thread.column) / 2 : 0
        Component.onCompleted: riga.mostra()
    }
    // Each kind's view from its own file, made with the entry as it starts (so that no binding of it ever
    // reads a missing entry).
    function mostra() {
        riga.shown = riga.kind
        switch (riga.kind) {
        case ThreadModel.Gap: return riga.carica("RigaVuota.qml")
        case ThreadModel.Bubble: return riga.carica("Bubble.qml")
        case ThreadModel.Chips: return riga.carica("RigaChips.qml")
        case ThreadModel.Offer: return riga.carica("RigaOfferta.qml")
        case ThreadModel.Rate: return riga.carica("RigaVoto.qml")
        case ThreadModel.Dots: return loader.setSource("Dots.qml")
        default: return riga.carica("RigaTesto.qml") // a day, a notice, the filler
        }
    }
    function carica(file: string) {
        loader.setSource(file, { entry: riga.model, thread: riga.thread })
    }
}
