import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Lumetto

// The onboarding: a frameless window over the whole screen. Behind the card: the screen as it was, its
// blur, the sky, the drifting glass slabs and the pixel stripes, all fading in with `ingresso`. The card
// (blur, sky, light band, glass) is masked by the tile mosaic, which builds it up as `mosaico` goes to 1
// and crumbles it as it goes back to 0. BenvenutoStato decides the pages and the way out; every way out
// ends in BenvenutoFinestra.chiudi(), which stores "benvenuto-visto".
Window {
    id: finestra

    // One glass slab: its geometry at time `t` in an area of `W` × `H`.
    component Lastra: Rectangle {
        id: lastra
        property int numero
        property real t
        property real aW
        property real aH
        readonly property var g: Effetti.lastra(lastra.numero, lastra.t, lastra.aW, lastra.aH)
        width: lastra.g.w
        height: lastra.g.h
        x: lastra.g.x - lastra.width / 2
        y: lastra.g.y - lastra.height / 2
        rotation: lastra.g.angolo
        radius: 26
        antialiasing: true
        color: Ink.vetro(0.16, Ink.scuro)
        border.width: 1
        border.color: Ink.edge
    }

    // One ring of the click target's glow, `fuori` points outside its line.
    component Anello: Rectangle {
        id: anello
        property real fuori
        x: -anello.fuori
        y: -anello.fuori
        width: (anello.parent ? anello.parent.width : 0) + 2 * anello.fuori
        height: (anello.parent ? anello.parent.height : 0) + 2 * anello.fuori
        radius: 10 + anello.fuori
        color: "transparent"
        border.width: 2.5
        border.color: Ink.glow
        antialiasing: true
    }

    title: L.lumetto
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    width: Screen.width
    height: Screen.height

    property real ingresso: 0 // 0 hidden, 1 in
    property real mosaico: 0  // the card's tiles shown
    property real t: Effetti.tempo()

    BenvenutoStato {
        id: stato
        objectName: "stato"
        onFine: BenvenutoFinestra.chiudi()
        onUscendoChanged: if (stato.uscendo) uscita.restart()
        onPaginaChanged: pagine.cambia()
    }

    // The slabs and the light band follow the clock while the window is up.
    Timer {
        interval: 33
        repeat: true
        running: finestra.visible
        onTriggered: finestra.t = Effetti.tempo()
    }

    ParallelAnimation {
        id: entrata
        running: true
        NumberAnimation { target: finestra; property: "ingresso"; to: 1; duration: 500; easing.type: Easing.OutQuad }
        SequentialAnimation {
            PauseAnimation { duration: 150 }
            NumberAnimation { target: finestra; property: "mosaico"; to: 1; duration: 1100; easing.type: Easing.InOutQuad }
        }
    }
    ParallelAnimation {
        id: uscita
        NumberAnimation { target: finestra; property: "mosaico"; to: 0; duration: 600; easing.type: Easing.InQuad }
        SequentialAnimation {
            PauseAnimation { duration: 300 }
            NumberAnimation { target: finestra; property: "ingresso"; to: 0; duration: 500; easing.type: Easing.InQuad }
        }
        SequentialAnimation {
            NumberAnimation { target: ingranaggio; property: "scale"; to: 1.25; duration: 180; easing.type: Easing.OutQuad }
            NumberAnimation { target: ingranaggio; property: "scale"; to: 1; duration: 320; easing.type: Easing.OutBounce }
        }
    }

    Item {
        id: scena
        objectName: "scena"
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: stato.esci()
        Keys.onReturnPressed: stato.avanti()
        Keys.onEnterPressed: stato.avanti()

        // The screen as it was: the ground while the backdrop fades in or out (its blur hides it once in).
        Sfocato {
            anchors.fill: parent
            visible: !Effetti.trasparente && finestra.ingresso < 1
            nitido: true
        }
        // The blur and the sky never change while the window is up: drawn once into a layer, they cost
        // one full-screen texture per frame instead of a picture, a gradient and the clouds.
        Item {
            objectName: "fondale"
            anchors.fill: parent
            opacity: finestra.ingresso
            layer.enabled: true
            Sfocato {
                anchors.fill: parent
            }
            Sky {
                anchors.fill: parent
                opacity: 0.35
            }
        }
        Item {
            id: lastre
            anchors.fill: parent
            opacity: finestra.ingresso
            Lastra { numero: 0; t: finestra.t; aW: lastre.width; aH: lastre.height }
            Lastra { numero: 1; t: finestra.t; aW: lastre.width; aH: lastre.height }
            Lastra { numero: 2; t: finestra.t; aW: lastre.width; aH: lastre.height }
            Lastra { numero: 3; t: finestra.t; aW: lastre.width; aH: lastre.height }
            Lastra { numero: 4; t: finestra.t; aW: lastre.width; aH: lastre.height }
            Lastra { numero: 5; t: finestra.t; aW: lastre.width; aH: lastre.height }
            Lastra { numero: 6; t: finestra.t; aW: lastre.width; aH: lastre.height }
        }
        Pixel {
            anchors.fill: parent
            opacity: 0.9 * finestra.ingresso
        }

        Mosaico {
            id: maschera
            visible: false
            layer.enabled: true // a texture the mask can sample
            width: carta.width
            height: carta.height
            radius: 32
            p: finestra.mosaico
        }
        // The card drawn through its tiles; the card itself stays in place for input.
        OpacityMask {
            x: carta.x
            y: carta.y
            width: carta.width
            height: carta.height
            scale: carta.scale
            z: 1
            source: ShaderEffectSource {
                sourceItem: carta
                hideSource: true
            }
            maskSource: maschera
        }
        Item {
            id: carta
            objectName: "carta"
            anchors.centerIn: parent
            width: Math.min(560, parent.width - 40)
            height: colonna.implicitHeight + 80
            scale: 0.94 + 0.06 * finestra.ingresso
            z: 2


            Sky {
                anchors.fill: parent
                opacity: 0.55
            }
            Sfocato {
                anchors.fill: parent
                opacity: 0.6
            }
            // The light band sweeps the card from left to right, tied to the clock.
            Item {
                anchors.fill: parent
                clip: true
                Rectangle {
                    readonly property var b: Effetti.banda(finestra.t, carta.width, carta.height)
                    width: b.w
                    height: b.h
                    x: b.cx - width / 2
                    y: b.cy - height / 2
                    rotation: b.angolo
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 0.5; color: Ink.vetro(0.35, false) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                }
            }
            Glass {
                anchors.fill: parent
                radius: 32
                fill: Ink.vetro(0.25, Ink.scuro)
            }

            ColumnLayout {
                id: colonna
                anchors.centerIn: parent
                width: parent.width - 80
                spacing: 22

                // The page shown, and on a change the old one leaving 30 points to the left as it fades while
                // the new one comes from 30 points to the right; the area, and with it the card, takes the
                // new page's height on the same spring.
                Item {
                    id: pagine
                    objectName: "pagine"
                    Layout.fillWidth: true
                    readonly property var tutte: [uno, due, tre]
                    property Item shown: uno
                    property bool cambiata: false
                    implicitHeight: shown.implicitHeight
                    Behavior on implicitHeight {
                        enabled: pagine.cambiata
                        Molla { risposta: 0.45; smorzamento: 0.85 }
                    }

                    function cambia() {
                        const nuova = tutte[Math.min(stato.pagina, 2)]
                        if (nuova === shown)
                            return
                        cambio.complete()
                        cambio.esce = shown
                        cambio.entra = nuova
                        cambiata = true
                        shown = nuova
                        cambio.restart()
                    }
                    ParallelAnimation {
                        id: cambio
                        property Item esce: null
                        property Item entra: null
                        Molla { target: cambio.esce; property: "x"; from: 0; to: -30; risposta: 0.45; smorzamento: 0.85 }
                        Molla { target: cambio.esce; property: "opacity"; from: 1; to: 0; risposta: 0.45; smorzamento: 0.85 }
                        Molla { target: cambio.entra; property: "x"; from: 30; to: 0; risposta: 0.45; smorzamento: 0.85 }
                        Molla { target: cambio.entra; property: "opacity"; from: 0; to: 1; risposta: 0.45; smorzamento: 0.85 }
                    }

                    ColumnLayout {
                        id: uno
                        objectName: "pagina0"
                        width: parent.width
                        opacity: 1
                        visible: opacity > 0
                        spacing: 12
                        Image {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.preferredWidth: 96
                            Layout.preferredHeight: 96
                            visible: String(Who.face) !== ""
                            source: Who.face
                            fillMode: Image.PreserveAspectFit
                            smooth: true
                            SequentialAnimation on rotation {
                                loops: Animation.Infinite
                                running: uno.visible
                                NumberAnimation { from: 6; to: -6; duration: 1200; easing.type: Easing.InOutQuad }
                                NumberAnimation { from: -6; to: 6; duration: 1200; easing.type: Easing.InOutQuad }
                            }
                        }
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            text: L.welcomeTitle
                            font: Ink.mark(30)
                            color: Ink.ink
                        }
                        Text {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: L.welcomeText
                            font.pixelSize: 15
                            color: Ink.ink2
                        }
                    }

                    ColumnLayout {
                        id: due
                        objectName: "pagina1"
                        width: parent.width
                        opacity: 0
                        visible: opacity > 0
                        spacing: 14
                        Row {
                            Layout.alignment: Qt.AlignHCenter
                            spacing: 8
                            Repeater {
                                model: Scorciatoia.tasti
                                Item {
                                    id: tasto
                                    required property int index
                                    required property string modelData
                                    property real giu: 0 // 0 up, 1 pressed
                                    objectName: "tasto"
                                    width: Math.max(52, etichetta.implicitWidth + 12)
                                    height: 52
                                    Rectangle {
                                        width: parent.width
                                        height: parent.height
                                        y: 4 - 3 * tasto.giu
                                        radius: 12
                                        color: Ink.capShadow
                                        opacity: 1 - 0.72 * tasto.giu
                                    }
                                    Rectangle {
                                        width: parent.width
                                        height: parent.height
                                        y: 3 * tasto.giu
                                        radius: 12
                                        color: Ink.vetro(0.9, Ink.scuro)
                                        Text {
                                            id: etichetta
                                            anchors.centerIn: parent
                                            text: tasto.modelData
                                            font.pixelSize: 22
                                            font.weight: Font.DemiBold
                                            color: Ink.ink
                                        }
                                    }
                                    // The keys press down one after another, as if typed, without end.
                                    SequentialAnimation {
                                        running: tasto.visible
                                        PauseAnimation { duration: tasto.index * 120 }
                                        SequentialAnimation {
                                            loops: Animation.Infinite
                                            NumberAnimation { target: tasto; property: "giu"; to: 1; duration: 350; easing.type: Easing.InOutQuad }
                                            NumberAnimation { target: tasto; property: "giu"; to: 0; duration: 350; easing.type: Easing.InOutQuad }
                                        }
                                    }
                                }
                            }
                        }
                        Item {
                            id: bersaglio
                            Layout.alignment: Qt.AlignHCenter
                            implicitWidth: 120
                            implicitHeight: 30
                            property real bagliore
                            // The glow: fainter copies of the line, spreading out with `bagliore`. It stays off the
                            // frame's inside, where it would sink the text.
                            Anello { fuori: bersaglio.bagliore / 4; opacity: 0.36 }
                            Anello { fuori: bersaglio.bagliore / 2; opacity: 0.27 }
                            Anello { fuori: bersaglio.bagliore * 3 / 4; opacity: 0.18 }
                            Anello { fuori: bersaglio.bagliore; opacity: 0.09 }
                            Rectangle {
                                anchors.fill: parent
                                radius: 10
                                color: "transparent"
                                border.width: 2.5
                                border.color: Ink.glow
                                antialiasing: true
                            }
                            Text {
                                objectName: "invito"
                                anchors.centerIn: parent
                                text: L.clickHere
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: Ink.glowText
                            }
                            SequentialAnimation on bagliore {
                                loops: Animation.Infinite
                                running: due.visible
                                NumberAnimation { from: 2; to: 10; duration: 1100; easing.type: Easing.InOutQuad }
                                NumberAnimation { to: 2; duration: 1100; easing.type: Easing.InOutQuad }
                            }
                        }
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            text: L.helpTitle
                            font.pixelSize: 22
                            font.weight: Font.DemiBold
                            color: Ink.ink
                        }
                        Text {
                            objectName: "testoAiuto"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: stato.testoAiuto
                            font.pixelSize: 15
                            color: Ink.ink2
                        }
                        Text {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: L.helpNote
                            font.pixelSize: 13
                            color: Ink.muted
                        }
                    }

                    ColumnLayout {
                        id: tre
                        objectName: "pagina2"
                        width: parent.width
                        opacity: 0
                        visible: opacity > 0
                        spacing: 12
                        Icona {
                            id: ingranaggio
                            Layout.alignment: Qt.AlignHCenter
                            name: "gearshape"
                            size: 40
                            tint: Ink.blue
                        }
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            text: L.yoursTitle
                            font.pixelSize: 22
                            font.weight: Font.DemiBold
                            color: Ink.ink
                        }
                        Text {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: L.yoursText
                            font.pixelSize: 15
                            color: Ink.ink2
                        }
                    }
                }

                Row {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 7
                    Repeater {
                        model: stato.punti
                        Rectangle {
                            id: punto
                            required property bool modelData
                            readonly property bool corrente: punto.modelData
                            width: corrente ? 20 : 7
                            height: 7
                            radius: 3.5
                            color: corrente ? Ink.blue : Ink.fade(Ink.muted, 0.3)
                            Behavior on width { Molla { risposta: 0.35; smorzamento: 0.8 } }
                        }
                    }
                }

                Row {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 10
                    Text {
                        objectName: "salta"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: stato.salta
                        text: L.skip
                        font.pixelSize: 14
                        color: Ink.muted
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -8
                            cursorShape: Qt.PointingHandCursor
                            onClicked: stato.chiudi()
                        }
                    }
                    Rectangle {
                        objectName: "avanti"
                        width: avantiTesto.implicitWidth + 44
                        height: avantiTesto.implicitHeight + 20
                        radius: height / 2
                        gradient: Gradient {
                            GradientStop { position: 0; color: Ink.blueLight }
                            GradientStop { position: 1; color: Ink.blue }
                        }
                        Text {
                            id: avantiTesto
                            anchors.centerIn: parent
                            text: stato.bottone
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: Ink.onAccent
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: stato.avanti()
                        }
                    }
                }
            }
        }
    }
}
