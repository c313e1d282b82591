import QtQuick
import Lumetto

// One panel: a white card with its number and title, its pieces, and over it all the drawing layer with
// the student's lines and the tutor's marks. A new panel fades in sliding up 8 points; its pieces are
// revealed one after the other.
Item {
    id: root

    property string vignetta // the panel's id
    property string chiave
    property int numero
    property string titolo
    property bool badge: true
    property real altezzaMinima: 0
    property bool nuova: false
    property var pezzi
    property bool veloce: false
    property QtObject mano: null
    // When set, exactly these lines are drawn (and no marks): the picture sent to the tutor.
    property var foto: undefined
    // The reveal has started.
    property bool visto: false
    readonly property alias strato: strato

    implicitHeight: Math.max(contenuto.implicitHeight + 40, root.altezzaMinima)
    opacity: !root.nuova || root.visto ? 1 : 0
    transform: Translate { y: root.nuova && !root.visto ? 8 : 0; Behavior on y { NumberAnimation { duration: 400; easing.type: Easing.OutQuad } } }
    Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }
    Component.onCompleted: root.visto = true

    // The student's strokes. The handler sits on the card itself, under its pieces, so that a press goes
    // to the piece under it first: a deep-dive word or the formula's text takes its own press (its card
    // opens, its text is selected), and every other press comes down to the card, where a movement past
    // the threshold draws. A tap that moves less draws nothing.
    DragHandler {
        target: null
        enabled: strato.disegnabile
        dragThreshold: 2
        onActiveChanged: active ? strato.trascina(centroid.pressPosition, centroid.position) : strato.fine()
        onCentroidChanged: if (active) strato.trascina(centroid.pressPosition, centroid.position)
    }

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: Ink.carta
        border.color: Ink.cartaBordo
        border.width: 1
    }

    Column {
        id: contenuto
        x: 20
        y: 20
        width: root.width - 40
        spacing: 12

        Row {
            spacing: 10
            visible: root.badge || root.titolo !== ""

            Rectangle {
                objectName: "badge"
                visible: root.badge
                width: 24
                height: 24
                radius: 12
                color: Ink.gesso
                anchors.verticalCenter: parent.verticalCenter

                Text {
                    anchors.centerIn: parent
                    text: root.numero
                    color: Ink.carta
                    font.pixelSize: 13
                    font.bold: true
                }
            }
            Text {
                // A long title wraps inside the card instead of running past its edge. The width is the
                // room left by the badge, not the text's own: a wrapped text's natural width follows its
                // width, and binding one to the other loops.
                width: contenuto.width - (root.badge ? 34 : 0)
                visible: root.titolo !== ""
                text: root.titolo
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Ink.gesso
                font: Lettere.mano(24, true)
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        // Delegates and loaded components read this file's ids (Qt 6.4 cannot bind such components to a file
        // that other files instantiate, so the linter's check is off here).
        // qmllint disable unqualified
        Repeater {
            model: root.pezzi
            delegate: PezzoView {
                required property var model
                objectName: "pezzo"
                width: contenuto.width
                chiave: model.chiave
                tipo: model.tipo
                anima: model.anima
                ritardo: model.ritardo
                durata: model.durata
                sfuma: model.sfuma
                foglio: model.foglio
                parti: model.parti
                didascalia: model.didascalia
                testo: model.testo
                elemento: model.elemento
                voci: model.voci
                celle: model.celle
                colonne: model.colonne
                sorgente: model.sorgente
            }
        }
    }

    Strato {
        id: strato
        objectName: "strato"
        anchors.fill: parent
        mano: root.mano
        vignetta: root.chiave // the board's unique key: panels without an id or with the same id keep apart
        foto: root.foto
        veloce: root.veloce
        visible: !strato.vuoto
    }
}
