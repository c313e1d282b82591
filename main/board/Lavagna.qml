import QtQuick
import Lumetto

// The board: the lesson's panels one under the other. A panel keeps its view (its reveal, a line being
// drawn) for as long as the layout keeps its key.
Column {
    id: root

    property Vignette vignette
    // The lesson: receives the student's lines and the panel width, supplies lines and marks. None off
    // screen.
    property QtObject mano: null
    // When set (a list of lines), every panel draws exactly these lines and no marks: an off-screen picture.
    property var foto: undefined

    // The y of the panel with this id inside the board (the lesson scrolls to it), or -1.
    function posizione(id) {
        const i = root.vignette ? root.vignette.indice(id) : -1
        const pannello = i < 0 ? null : pannelli.itemAt(i)
        return pannello ? pannello.y : -1
    }

    // The y of the last panel inside the board, or -1 when there is none.
    function ultima() {
        root.forceLayout()
        const pannello = pannelli.count > 0 ? pannelli.itemAt(pannelli.count - 1) : null
        return pannello ? pannello.y : -1
    }

    spacing: 18

    // Delegates and loaded components read this file's ids (Qt 6.4 cannot bind such components to a file
    // that other files instantiate, so the linter's check is off here).
    // qmllint disable unqualified
    Repeater {
        id: pannelli
        model: root.vignette
        delegate: VignettaView {
            required property var model
            objectName: "vignetta"
            width: root.width
            vignetta: model.id
            chiave: model.chiave
            numero: model.numero
            titolo: model.titolo
            badge: model.badge
            altezzaMinima: model.altezzaMinima
            nuova: model.nuova
            pezzi: model.pezzi
            veloce: root.vignette.veloce
            mano: root.mano
            foto: root.foto
        }
    }
}
