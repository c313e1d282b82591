import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumetto

// The study tab's workspace column: the bar about the open item, then the screen the notebook selects.
// A notebook file's name dropped anywhere on it becomes the lesson source.
Item {
    id: colonna
    objectName: "aularioView"
    // Room the window's menu button takes at the top left, over the column (0 when there is none): the
    // bar starts after it, at the button's height.
    property real rientro: 0

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 8
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 10
        spacing: 8

        Glass {
            objectName: "barra"
            visible: Colonna.barra
            Layout.fillWidth: true
            Layout.leftMargin: colonna.rientro > 0 ? colonna.rientro - 2 : 0
            Layout.topMargin: colonna.rientro > 0 ? 2 : 0
            Layout.preferredHeight: Math.max(barra.implicitHeight + 16, colonna.rientro > 0 ? 42 : 0)
            radius: 16
            fill: Ink.vetro(0.34, Ink.scuro)

            RowLayout {
                id: barra
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 10

                Text {
                    objectName: "titolo"
                    Layout.maximumWidth: colonna.width / 3
                    text: Quaderno.titolo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Ink.ink
                }
                Pillola {
                    objectName: "esegui"
                    visible: Colonna.esegui
                    Spento.quando: Codice.eseguendo
                    primo: true
                    simbolo: "play.fill"
                    corpo: 13
                    text: L.colEsegui
                    onClicked: Codice.esegui()
                }
                Shortcut {
                    sequence: "Ctrl+Return"
                    enabled: Colonna.esegui && !Codice.eseguendo
                    onActivated: Codice.esegui()
                }
                Text {
                    objectName: "soloDue"
                    visible: Colonna.suggerimento
                    text: L.colSoloDue
                    font.pixelSize: 13
                    color: Ink.muted
                }
                Item { Layout.fillWidth: true }
                Rectangle {
                    objectName: "fonte"
                    visible: Colonna.fonte
                    implicitWidth: fonte.implicitWidth + 18
                    implicitHeight: fonte.implicitHeight + 8
                    radius: height / 2
                    color: Ink.fade(Verde.verde, 0.12)
                    ToolTip.visible: sopra.hovered
                    ToolTip.text: L.colParteDa
                    HoverHandler { id: sopra }

                    Row {
                        id: fonte
                        anchors.centerIn: parent
                        spacing: 4
                        Icona {
                            anchors.verticalCenter: parent.verticalCenter
                            name: Colonna.simboloFonte
                            size: 12
                            tint: Verde.scuro
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Colonna.nomeFonte
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Verde.scuro
                        }
                        AbstractButton {
                            objectName: "stacca"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: Colonna.stacca
                            implicitWidth: 12
                            implicitHeight: 12
                            ToolTip.visible: hovered
                            ToolTip.text: L.colTogli
                            onClicked: Colonna.staccaFonte()
                            contentItem: Icona {
                                name: "xmark"
                                size: 9
                                tint: Verde.scuro
                            }
                        }
                    }
                }
                Text {
                    objectName: "stato"
                    Layout.maximumWidth: colonna.width / 4
                    text: Quaderno.stato
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: Ink.muted
                }
                Pillola {
                    objectName: "elimina"
                    visible: Colonna.elimina
                    rosso: true
                    text: L.colElimina
                    onClicked: Colonna.eliminaAperto()
                }
            }
        }

        Loader {
            objectName: "schermo"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: ({
                lezione: lezione,
                libreria: libreria,
                base: base,
                appunti: appunti,
                codice: codice,
                benvenuto: benvenuto
            })[Colonna.schermo]
        }
    }

    Component {
        id: lezione
        LezioneView {}
    }
    Component {
        id: libreria
        GlassArea {
            LabWebView {
                anchors.fill: parent
                url: Colonna.libreria
            }
        }
    }
    Component {
        id: appunti
        GlassArea {
            Appunti { anchors.fill: parent }
        }
    }
    Component {
        id: codice
        GlassArea {
            CodiceView { anchors.fill: parent }
        }
    }
    Component {
        id: base
        SplitView {
            orientation: Qt.Horizontal
            Item {
                SplitView.minimumWidth: 266
                SplitView.preferredWidth: 360
                GlassArea {
                    anchors.fill: parent
                    anchors.rightMargin: 6
                    Appunti { anchors.fill: parent }
                }
            }
            Item {
                SplitView.minimumWidth: 566
                SplitView.fillWidth: true
                LezioneView {
                    anchors.fill: parent
                    anchors.leftMargin: 6
                }
            }
        }
    }
    Component {
        id: benvenuto
        Item {
            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width, 460)
                spacing: 10

                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: L.colStudiamo
                    font.pixelSize: 24
                    font.weight: Font.DemiBold
                    color: Ink.ink
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: 440
                    Layout.fillWidth: true
                    text: L.colChiedi
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 15
                    color: Ink.muted
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    spacing: 8

                    TextField {
                        id: domanda
                        objectName: "domanda"
                        Layout.fillWidth: true
                        placeholderText: L.colEsempio
                        placeholderTextColor: Ink.muted
                        color: Ink.ink
                        font.pixelSize: 15
                        leftPadding: 16
                        rightPadding: 16
                        topPadding: 10
                        bottomPadding: 10
                        background: Rectangle {
                            radius: height / 2
                            antialiasing: true
                            color: Ink.vetro(0.85, Ink.scuro)
                        }
                        onAccepted: chiedi()
                        function chiedi() {
                            const testo = text
                            text = ""
                            Colonna.chiedi(testo)
                        }
                    }
                    Pillola {
                        objectName: "spiega"
                        primo: true
                        grande: true
                        text: L.colSpiega
                        onClicked: domanda.chiedi()
                    }
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 6
                    spacing: 8

                    Pillola {
                        objectName: "iniziaLezione"
                        primo: true
                        simbolo: "book"
                        text: L.nuovaLezione
                        onClicked: Colonna.nuovaLezione()
                    }
                    Pillola {
                        objectName: "nuoviAppunti"
                        simbolo: "pencil.line"
                        text: L.nuoviAppunti
                        onClicked: Colonna.nuovo("appunti")
                    }
                    Pillola {
                        objectName: "nuovoCodice"
                        simbolo: "chevron.left.forwardslash.chevron.right"
                        text: L.nuovoCodice
                        onClicked: Colonna.nuovo("codice")
                    }
                }
            }
        }
    }

    // Over everything the column shows, the code editor's page included, which would otherwise take a
    // dropped name into the code: a drop is the column's, taken as a copy or not at all.
    DropArea {
        anchors.fill: parent
        onDropped: function (drop) {
            if (drop.hasText && Colonna.rilascia([drop.text], drop.supportedActions)) {
                drop.accept(Qt.CopyAction)
            } else {
                drop.action = Qt.IgnoreAction
                drop.accepted = false
            }
        }
    }
}
