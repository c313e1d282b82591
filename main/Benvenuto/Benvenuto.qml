import QtQuick
import QtQuick.Layouts
import Lumetto

// The onboarding: a frameless window over the whole screen. Behind the card: the screen as it was, its
// blur, the sky, the pixel stripes and the drifting glass slabs, all fading in with `ingresso`. The card
// (blur, sky, light band, glass) lives in a child window of its own, shaped by the tile mosaic, which
// builds it up as `mosaico` goes to 1 and crumbles it as it goes back to 0: what moves fast (the band, the
// pages) then redraws only the card, and the whole screen is drawn again only for the slow slabs.
// BenvenutoStato decides the pages and the way out; every way out ends in BenvenutoFinestra.chiudi(),
// which stores "benvenuto-visto".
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
    readonly property Window carta: scheda

    BenvenutoStato {
        id: stato
        objectName: "stato"
        onFine: BenvenutoFinestra.chiudi()
        onUscendoChanged: if (stato.uscendo) uscita.restart()
        onPaginaChanged: pagine.cambia()
    }

    // The slabs follow the clock while the window is up. They drift a few points a second, so four steps a
    // second move them by about two pixels, and every step redraws the whole screen.
    Timer {
        interval: 250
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
        // The blur, the sky and the stripes never change while the window is up: drawn once into a layer,
        // they cost one full-screen texture per frame instead of a picture, a gradient, the clouds and the
        // stripes.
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
            Pixel {
                anchors.fill: parent
                opacity: 0.9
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
    }

    // The card's own window, a child of this one (BenvenutoFinestra makes it so), as wide as the card and
    // as tall as its tallest page; its shape is the card's rounded outline cut to the tiles shown.
    Window {
        id: scheda
        objectName: "scheda"
        flags: Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
        visible: finestra.visible
        width: Math.min(560, finestra.width - 40)
        height: Math.max(uno.implicitHeight, due.implicitHeight, tre.implicitHeight)
                + colonna.implicitHeight - pagine.implicitHeight + 80
        x: (finestra.width - scheda.width) / 2
        y: (finestra.height - scheda.height) / 2
        onWidthChanged: scheda.ritaglia()
        onHeightChanged: scheda.ritaglia()
        onVisibleChanged: scheda.ritaglia()
        // The keys belong to the backdrop's scene: a platform that activates the card anyway hands it back.
        onActiveChanged: if (scheda.active) finestra.requestActivate()

        // The card's clock, 25 steps a second: the light band (which crosses the card in 1.6 s) and the
        // pages' motion follow it, so that they make one frame together, never more than 25 a second.
        property real t: Effetti.tempo()
        Timer {
            interval: 40
            repeat: true
            running: scheda.visible
            onTriggered: scheda.t = Effetti.tempo()
        }

        function ritaglia() {
            BenvenutoFinestra.ritaglia(scheda, Qt.rect(carta.x, carta.y, carta.width, carta.height), carta.scale,
                                      32, finestra.mosaico)
        }
        Connections {
            target: finestra
            function onMosaicoChanged() { scheda.ritaglia() }
        }

            Item {
                id: carta
                objectName: "carta"
                anchors.centerIn: parent
                width: scheda.width
                height: colonna.implicitHeight + 80
                scale: 0.94 + 0.06 * finestra.ingresso
                onHeightChanged: scheda.ritaglia()
                onScaleChanged: scheda.ritaglia()

                // The card's ground, drawn once into a layer: the backdrop under it (so that the card is opaque
                // and its window needs no see-through), the sky, the blur again and the glass. The
                // light band sweeps over it, so that a frame of the band costs this one texture and the band.
                Item {
                    anchors.fill: parent
                    layer.enabled: true
                    Sfocato {
                        anchors.fill: parent
                    }
                    // The backdrop as it lies behind the card (its slabs aside).
                    Sky {
                        anchors.fill: parent
                        opacity: 0.35
                    }
                    Pixel {
                        anchors.fill: parent
                        opacity: 0.9
                    }
                    Sky {
                        anchors.fill: parent
                        opacity: 0.55
                    }
                    Sfocato {
                        anchors.fill: parent
                        opacity: 0.6
                    }
                    Glass {
                        anchors.fill: parent
                        radius: 32
                        fill: Ink.vetro(0.25, Ink.scuro)
                    }
                }
                // The light band sweeps the card from left to right, tied to the clock.
                Item {
                    anchors.fill: parent
                    clip: true
                    Rectangle {
                        readonly property var b: Effetti.banda(scheda.t, carta.width, carta.height)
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
                                // Rocks between 6 and -6 degrees, 1.2 s each way, on the card's clock.
                                rotation: uno.visible ? 6 * Math.cos(Math.PI * scheda.t / 1.2) : 0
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
                                    onItemAdded: (index, item) => item.t = Qt.binding(() => scheda.t)
                                    Item {
                                        id: tasto
                                        required property int index
                                        required property string modelData
                                        property real t // the card's clock
                                        // 0 up, 1 pressed: the keys press down one after another, as if typed,
                                        // without end, 0.35 s down and 0.35 s up.
                                        readonly property real giu: tasto.visible
                                            ? 0.5 - 0.5 * Math.cos(2 * Math.PI * (tasto.t - tasto.index * 0.12) / 0.7) : 0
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
                                    }
                                }
                            }
                            Item {
                                id: bersaglio
                                Layout.alignment: Qt.AlignHCenter
                                implicitWidth: 120
                                implicitHeight: 30
                                // From 2 to 10 points and back, 1.1 s each way, on the card's clock.
                            readonly property real bagliore: due.visible ? 6 - 4 * Math.cos(Math.PI * scheda.t / 1.1) : 2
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
