import QtQuick
import QtQuick.Layouts
import Lumetto

// One piece of a panel. Without `anima` it shows whole at once; with it, it is revealed after `ritardo`
// seconds: most kinds fade in, a text is also wiped in from the left, bullet rows slide in one by one,
// a sketch draws itself.
Item {
    id: root

    property string chiave
    property string tipo
    property bool anima: false
    property real ritardo: 0
    property real durata: 0.45
    property bool sfuma: true
    property var foglio
    property var parti: []
    property string didascalia
    property string testo
    property var elemento
    property var voci: []
    property var celle: []
    property int colonne: 0
    property url sorgente
    // The reveal's progress, 0 to 1.
    property real fase: root.anima ? 0 : 1

    implicitHeight: vista.implicitHeight

    // Delegates and loaded components read this file's ids (Qt 6.4 cannot bind such components to a file
    // that other files instantiate, so the linter's check is off here).
    // qmllint disable unqualified
    SequentialAnimation {
        id: rivela
        PauseAnimation { duration: root.ritardo * 1000 }
        NumberAnimation {
            target: root; property: "fase"; to: 1; duration: root.durata * 1000
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }
    }
    Component.onCompleted: if (root.anima) rivela.start()

    Loader {
        id: vista
        width: root.width
        opacity: root.sfuma ? root.fase : 1
        sourceComponent: ({ schizzo: schizzo, testo: scritta, paragrafo: paragrafo, punti: punti,
                            tabella: tabella, immagine: immagine, formula: formula })[root.tipo] ?? altro
    }

    component Didascalia: Text {
        width: parent.width
        visible: text !== ""
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: Ink.gessoMuted
    }

    Component {
        id: schizzo
        Column {
            spacing: 6
            SchizzoView {
                width: parent.width
                foglio: root.foglio
                parti: root.parti
                ritardo: root.ritardo
                anima: root.anima
            }
            Didascalia { text: root.didascalia }
        }
    }

    Component {
        id: scritta
        Item {
            implicitHeight: riga.implicitHeight
            clip: true
            Item {
                width: parent.width * root.fase
                height: parent.height
                clip: true
                Text {
                    id: riga
                    width: root.width
                    text: root.testo
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Ink.gesso
                    font: Lettere.mano(23, false)
                }
            }
        }
    }

    Component {
        id: paragrafo
        ParagrafoView { elemento: root.elemento }
    }

    Component {
        id: punti
        Column {
            spacing: 6
            Repeater {
                model: root.voci
                delegate: Row {
                    id: voce
                    required property string modelData
                    required property int index
                    property real arrivo: root.anima ? 0 : 1
                    spacing: 8
                    opacity: voce.arrivo
                    transform: Translate { x: -8 * (1 - voce.arrivo) }
                    SequentialAnimation {
                        id: entra
                        PauseAnimation { duration: (root.ritardo + 0.4 * voce.index) * 1000 }
                        NumberAnimation {
                            target: voce; property: "arrivo"; to: 1; duration: 380
                            easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
                        }
                    }
                    Component.onCompleted: if (root.anima) entra.start()
                    Text { text: Lettere.punto; color: Ink.puntino; font.pixelSize: 15 }
                    Text {
                        width: root.width - 20
                        text: voce.modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Ink.gesso
                        font.pixelSize: 15
                    }
                }
            }
        }
    }

    Component {
        id: tabella
        Item {
            implicitHeight: griglia.implicitHeight
            GridLayout {
                id: griglia
                columns: Math.max(1, root.colonne)
                rowSpacing: 0
                columnSpacing: 0
                Repeater {
                    model: root.celle
                    delegate: Rectangle {
                        id: casella
                        required property var modelData
                        Layout.row: casella.modelData.r
                        Layout.column: casella.modelData.c
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        implicitWidth: cella.implicitWidth + 20
                        implicitHeight: cella.implicitHeight + 12
                        color: casella.modelData.fondo
                        border.color: Ink.cellaBordo
                        border.width: 0.5
                        Text {
                            id: cella
                            x: 10
                            y: 6
                            text: casella.modelData.testo
                            textFormat: Text.PlainText
                            color: Ink.gesso
                            font.pixelSize: 14
                            font.weight: casella.modelData.grassetto ? Font.DemiBold : Font.Normal
                        }
                    }
                }
            }
        }
    }

    Component {
        id: immagine
        Column {
            spacing: 6
            Item {
                width: parent.width
                height: foto.status === Image.Ready ? Math.min(320, foto.naturale) : Math.max(120, segnaposto.implicitHeight)
                FotoTonda {
                    id: foto
                    anchors.fill: parent
                    radius: 10
                    source: root.sorgente
                    fillMode: Image.PreserveAspectFit
                }
                Rectangle {
                    anchors.fill: parent
                    visible: foto.status !== Image.Ready
                    radius: 10
                    color: Ink.cellaTesta
                    Text {
                        id: segnaposto
                        anchors.centerIn: parent
                        width: parent.width - 20
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: root.testo
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Ink.gessoMuted
                    }
                }
            }
            Didascalia { text: root.didascalia }
        }
    }

    Component {
        id: formula
        // The text is only as wide as its line, so that a press beside it reaches the card and draws.
        Item {
            implicitHeight: testoFormula.implicitHeight
            TextEdit {
                id: testoFormula
                objectName: "formula"
                width: Math.min(implicitWidth, parent.width)
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                text: root.testo
                color: Ink.gesso
                font.family: Ink.mark(22).family
                font.pixelSize: 22
                font.italic: true
            }
        }
    }

    Component {
        id: altro
        Item {
            implicitHeight: Math.max(60, avviso.implicitHeight + 20)
            Cornice { anchors.fill: parent; colore: Ink.gessoMuted }
            Text {
                id: avviso
                anchors.centerIn: parent
                width: parent.width - 20
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.testo
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Ink.gessoMuted
            }
        }
    }
}
