import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The lesson screen: the chalk board on the left, the side panel with the conversation, the chips, the
// drawing bar and the input field on the right. It keeps only the text being typed; everything else is
// the lesson session's.
// Not a bound file: Qt 6.4 makes a list's footer in a context of its own, where a bound component
// refuses to be made, and the conversation's busy text, chips and end anchor are its footer.
GridLayout {
    id: schermo
    objectName: "lezioneView"
    // Embedded in the workspace column, which gives the margins.
    property bool inAulario: true
    // Too narrow for the board beside the 330-point side panel (a small window): the board goes above
    // the panel instead of shrinking to nothing.
    readonly property bool impilata: width < 560
    readonly property real altezzaUtile: height - rowSpacing

    // The field is emptied only when the lesson took its text.
    function manda() {
        if (Lezione.startInvia(campo.text))
            campo.text = ""
    }

    anchors.margins: inAulario ? 0 : 16
    anchors.topMargin: inAulario ? 0 : 46
    columns: impilata ? 1 : 2
    columnSpacing: 16
    rowSpacing: 12

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: schermo.impilata ? schermo.altezzaUtile * 0.42 : -1

        Rectangle {
            anchors.fill: parent
            radius: 22
            antialiasing: true
            color: Ink.lavagna
        }
        Flickable {
            id: tavola
            objectName: "tavola"
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: 4
            clip: true
            contentWidth: width
            contentHeight: contenuto.height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            // A new panel or memory sheet: its top comes to the top of the view, as far as the content
            // allows. The board's column is laid out first, so that the new panel counts in the content's
            // height; a panel whose own pieces lay out later grows the content while the scroll runs, and
            // the scroll's end follows it.
            property real mira: 0
            function versoUltima() {
                const ultima = lavagna.ultima()
                if (ultima < 0) return
                contenuto.forceLayout()
                mira = lavagna.y + ultima
                verso()
            }
            function verso() {
                scorri.to = Math.min(mira, fondo())
                scorri.restart()
            }
            // The furthest the board scrolls: its end at the bottom of the view.
            function fondo() { return Math.max(0, contentHeight - height) }
            // Content or view shrinking under the scroll position (a re-layout, a smaller window) brings
            // the board back to its end instead of leaving blank space below it.
            function trattieni() {
                if (contentY > fondo()) contentY = fondo()
            }
            onContentHeightChanged: scorri.running ? verso() : trattieni()
            onHeightChanged: scorri.running ? verso() : trattieni()
            // The board's panels plus memory sheets: a new one is scrolled to once it is laid out. Only a
            // change of their number scrolls, never the screen appearing with the panels already there.
            Connections {
                target: Lezione.tavola // qmllint disable
                function onCountChanged() { dopoPannello.restart() }
            }
            Timer {
                id: dopoPannello
                interval: 0
                onTriggered: tavola.versoUltima()
            }
            NumberAnimation {
                id: scorri
                target: tavola
                property: "contentY"
                duration: 250
                easing.type: Easing.InOutQuad
            }

            Column {
                id: contenuto
                width: tavola.width

                Text {
                    objectName: "segnapostoLavagna"
                    visible: Lezione.lavagnaVuota
                    width: parent.width
                    height: 300
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    text: L.lavagnaVuota
                    font: Lettere.mano(22, false)
                    color: Ink.gessoMuted
                }
                Item {
                    width: parent.width
                    height: lavagna.height + 40
                    Lavagna {
                        id: lavagna
                        objectName: "lavagna"
                        x: 20
                        y: 20
                        width: parent.width - 40
                        vignette: Lezione.tavola
                        mano: Lezione.tratti
                    }
                }
                Item {
                    objectName: "fine"
                    width: parent.width
                    height: 1
                }
            }
        }
    }

    Glass {
        Layout.preferredWidth: schermo.impilata ? -1 : 330
        Layout.fillWidth: schermo.impilata
        Layout.fillHeight: true
        Layout.preferredHeight: schermo.impilata ? schermo.altezzaUtile * 0.58 : -1
        radius: 22

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                Layout.bottomMargin: 12

                Text {
                    text: L.lumetto
                    font: Ink.mark(17)
                    color: Ink.ink
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "avanzamento"
                    text: Lezione.avanzamento
                    textFormat: Text.PlainText
                    font: Ink.mono(11)
                    color: Ink.muted
                }
                Pillola {
                    objectName: "salva"
                    visible: Lezione.salvabile
                    Spento.quando: Lezione.impegnata
                    text: L.lezSalva
                    ToolTip.visible: hovered
                    ToolTip.text: L.lezSalvaTip
                    onClicked: Lezione.startSalva()
                }
            }

            ListView {
                id: conversazione
                objectName: "conversazione"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 6
                model: Lezione.bolle
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                // Brings the end of the conversation into view, and keeps it there while the new line,
                // the busy line or the chips lay themselves out after it, until the student scrolls.
                property bool segue: false
                function allaFine() {
                    segue = true
                    verso()
                }
                function verso() {
                    const fondo = Math.max(originY, originY + contentHeight - height)
                    if (contentY === fondo) {
                        giu.stop() // a scroll that still heads for an end of before would carry it off
                        return
                    }
                    giu.to = fondo
                    giu.restart()
                }
                onContentHeightChanged: if (segue) verso()
                onHeightChanged: if (segue) verso()
                onDraggingChanged: if (dragging) segue = false
                onFlickStarted: segue = false
                NumberAnimation {
                    id: giu
                    target: conversazione
                    property: "contentY"
                    duration: 250
                    easing.type: Easing.OutQuad
                }
                // A line more or a busy text set, changed or cleared: the end comes into view (not when the
                // screen appears).
                Connections {
                    target: Lezione.bolle
                    function onCountChanged() { dopoRiga.restart() }
                }
                Connections {
                    target: Lezione
                    function onOccupatoChanged() { dopoRiga.restart() }
                }
                Timer {
                    id: dopoRiga
                    interval: 0
                    onTriggered: conversazione.allaFine()
                }
                add: Transition {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 }
                }

                delegate: Item {
                    id: battuta
                    required property string testo
                    required property bool studente
                    required property bool avviso
                    required property bool riuscita
                    objectName: "battuta"
                    width: ListView.view.width
                    height: bolla.height

                    Rectangle {
                        id: bolla
                        x: battuta.studente ? battuta.width - 12 - width : 12
                        width: testoRiga.width + 24
                        height: testoRiga.height + 16
                        radius: 16
                        antialiasing: true
                        color: battuta.studente ? Ink.blue : Ink.glassStrong

                        TextEdit {
                            id: testoRiga
                            x: 12
                            y: 8
                            width: Math.min(implicitWidth, battuta.width - 48)
                            text: battuta.testo
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            font.pixelSize: 14
                            color: battuta.studente ? Ink.onAccent
                                 : battuta.riuscita ? Ink.notaRiuscita
                                 : battuta.avviso ? Ink.notaSistema : Ink.ink
                        }
                    }
                }

                footer: Column {
                    width: ListView.view.width
                    topPadding: 6
                    spacing: 6

                    Text {
                        objectName: "occupato"
                        visible: Lezione.impegnata
                        x: 18
                        width: parent.width - 24
                        text: Lezione.occupato
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        font.italic: true
                        color: Ink.muted
                    }
                    Flow {
                        objectName: "chips"
                        visible: Lezione.azioni.length > 0
                        Spento.quando: Lezione.impegnata
                        x: 12
                        width: parent.width - 24
                        spacing: 6

                        Repeater {
                            model: Lezione.azioni
                            delegate: Chip {
                                required property string modelData
                                required property int index
                                objectName: "chip"
                                text: modelData
                                onTap: Lezione.azione(index)
                            }
                        }
                    }
                    Item {
                        objectName: "fineConversazione"
                        width: parent.width
                        height: 1
                    }
                }
            }

            Row {
                objectName: "barraDisegno"
                visible: Lezione.tratti.nuovi
                Spento.quando: Lezione.impegnata
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
                spacing: 6

                Chip {
                    objectName: "mandaDisegno"
                    anchors.verticalCenter: parent.verticalCenter
                    text: L.lezMandaDisegno
                    onTap: {
                        const nota = campo.text
                        campo.text = ""
                        Lezione.disegno(nota)
                    }
                }
                ToolButton {
                    objectName: "annullaTratto"
                    anchors.verticalCenter: parent.verticalCenter
                    text: L.lezIndietro
                    font.pixelSize: 17
                    background: null // plain, borderless
                    ToolTip.visible: hovered
                    ToolTip.text: L.lezAnnullaTip
                    onClicked: Lezione.tratti.annulla()
                }
                ToolButton {
                    objectName: "cancellaFoglio"
                    anchors.verticalCenter: parent.verticalCenter
                    text: L.lezCancella
                    font.pixelSize: 13
                    palette.buttonText: Ink.muted
                    background: null
                    onClicked: Lezione.tratti.cancella()
                }
            }

            Glass {
                Layout.fillWidth: true
                Layout.margins: 10
                Layout.preferredHeight: riga.implicitHeight + 8
                radius: 22

                RowLayout {
                    id: riga
                    anchors.fill: parent
                    anchors.margins: 4
                    spacing: 6

                    TextField {
                        id: campo
                        objectName: "campoLezione"
                        Layout.fillWidth: true
                        Spento.quando: Lezione.impegnata
                        placeholderText: Lezione.segnaposto
                        // The hint wraps onto a second line in the narrow panel instead of losing its
                        // end; the style's own one-line hint stays unseen under it.
                        placeholderTextColor: "transparent"
                        implicitHeight: Math.max(implicitBackgroundHeight,
                                                 suggerimento.implicitHeight + topPadding + bottomPadding)
                        color: Ink.ink
                        verticalAlignment: TextInput.AlignTop // the typed text where the hint began
                        font.pixelSize: 15
                        leftPadding: 12
                        topPadding: 10
                        bottomPadding: 10
                        background: null
                        onAccepted: schermo.manda()

                        Text {
                            id: suggerimento
                            objectName: "suggerimento"
                            x: campo.leftPadding
                            y: campo.topPadding
                            width: campo.width - campo.leftPadding - campo.rightPadding
                            visible: campo.length === 0 && campo.preeditText === ""
                            text: campo.placeholderText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: campo.font
                            color: Ink.muted
                        }
                    }
                    AbstractButton {
                        objectName: "mandaLezione"
                        Spento.quando: Lezione.impegnata
                        implicitWidth: 34
                        implicitHeight: 34
                        onClicked: schermo.manda()
                        contentItem: Item {}
                        background: Rectangle {
                            radius: 17
                            color: Ink.blue
                            Icona {
                                anchors.centerIn: parent
                                name: "arrow.up"
                                size: 16
                                tint: Ink.onAccent
                            }
                        }
                    }
                }
            }
        }
    }
}
