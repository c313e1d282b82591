import QtQuick
import QtQuick.Controls.Basic
import Lumetto

// The list of the files panel: every notebook file grouped by folder; a click opens a file, the context
// menu offers what its kind allows, and a name dragged onto the lesson attaches the file. Only the rows
// on screen exist; one pointer area over the whole panel serves them all and the background, which
// moves the panel, and one menu serves every row.
Item {
    id: vista
    objectName: "finderView"
    Component.onCompleted: Cartelle.aggiorna()

    ListView {
        id: lista
        objectName: "lista"
        // The rows' width: 6 points of padding each side, clear of the scroll bar.
        readonly property real larghezza: width - 12 - barra.width
        anchors.fill: parent
        topMargin: 30
        bottomMargin: 10
        leftMargin: 6
        spacing: 2
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        model: Cartelle.righe
        ScrollBar.vertical: barra

        header: Text {
            objectName: "vuoto"
            visible: Cartelle.vuoto
            height: visible ? implicitHeight : 0
            padding: 10
            text: L.finderVuoto
            font.pixelSize: 13
            color: Ink.muted
        }
        footer: Text {
            width: lista.larghezza // qmllint disable unqualified
            leftPadding: 8
            rightPadding: 8
            topPadding: 12
            text: L.finderTrascina
            font.pixelSize: 11
            color: Ink.muted
            wrapMode: Text.Wrap
        }

        delegate: Item {
            id: riga
            required property bool cartella
            required property string chiave
            required property string nome
            required property string tipo
            required property string titolo
            required property bool aperto
            required property bool fonte

            objectName: cartella ? "cartella" : "riga"
            width: lista.larghezza // qmllint disable unqualified
            height: cartella ? 8 + testata.implicitHeight + 2 : 30

            // A folder's header.
            Row {
                id: testata
                visible: riga.cartella
                x: 8
                y: 8
                width: parent.width - 16
                spacing: 5
                Icona {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "folder"
                    size: 11
                    tint: Ink.muted
                }
                Text {
                    width: parent.width - 16
                    text: riga.chiave
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Ink.muted
                    elide: Text.ElideMiddle
                }
            }

            // A file.
            Rectangle {
                visible: !riga.cartella
                anchors.fill: parent
                radius: 8
                color: riga.aperto ? Ink.selectedFill : "transparent"

                AularioIcona {
                    id: badge
                    x: 6
                    anchors.verticalCenter: parent.verticalCenter
                    tipo: riga.tipo
                }
                Text {
                    anchors.left: badge.right
                    anchors.leftMargin: 8
                    anchors.right: graffetta.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: riga.titolo
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: riga.aperto ? Ink.ink : Ink.ink2
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Item {
                    id: graffetta
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: riga.fonte ? 11 : 0
                    height: 11
                    Icona {
                        objectName: "fonte"
                        visible: riga.fonte
                        name: riga.fonte ? "paperclip" : ""
                        size: 11
                        tint: Verde.verde
                        HoverHandler {
                            id: sopra
                        }
                        ToolTip.visible: sopra.hovered
                        ToolTip.text: L.fonteLezione
                    }
                }
            }
        }
    }

    // Presses anywhere in the panel: on a file they open it, drag its name out or bring up its menu; on
    // the background they move the panel.
    MouseArea {
        id: tocco
        objectName: "tocco"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton

        property var premuta: null // the pressed file's {nome, tipo}, or null on the background
        property point da
        property bool sposta: false
        property bool trascinato: false

        function rigaA(x: real, y: real): var {
            const p = mapToItem(lista.contentItem, x, y)
            const r = lista.itemAt(p.x, p.y)
            return r && !r.cartella ? { nome: r.nome, tipo: r.tipo } : null // qmllint disable
        }
        function lontano(x: real, y: real): bool {
            return Math.abs(x - da.x) + Math.abs(y - da.y) >= Qt.styleHints.startDragDistance // qmllint disable
        }

        onPressed: (mouse) => {
            da = Qt.point(mouse.x, mouse.y)
            premuta = rigaA(mouse.x, mouse.y)
            trascinato = false
            sposta = premuta === null && mouse.button === Qt.LeftButton
        }
        onPositionChanged: (mouse) => {
            if (sposta) {
                // The pointer stays over the spot it pressed (positions come relative to where the
                // panel was when each was made, so each move corrects the one before).
                Window.window.x += mouse.x - da.x
                Window.window.y += mouse.y - da.y
            } else if (premuta && !trascinato && (mouse.buttons & Qt.LeftButton) && lontano(mouse.x, mouse.y)) {
                trascinato = true
                carico.nome = premuta.nome
                carico.Drag.active = true
            }
        }
        onReleased: (mouse) => {
            const r = premuta
            premuta = null
            if (!r || sposta || trascinato || lontano(mouse.x, mouse.y))
                return
            if (mouse.button === Qt.RightButton) {
                menu.nome = r.nome
                menu.tipo = r.tipo
                menu.popup()
            } else {
                Cartelle.esegui("apri", r.nome)
            }
        }
        onCanceled: premuta = null
    }

    // What a dragged row carries: its full name, folder included, as plain text.
    Item {
        id: carico
        property string nome
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.CopyAction
        Drag.mimeData: ({ "text/plain": carico.nome })
    }

    ScrollBar {
        id: barra
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.topMargin: 30
        policy: ScrollBar.AlwaysOn
    }

    // The panel's own close, there with or without a window manager.
    AbstractButton {
        id: chiudi
        objectName: "chiudiFinder"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 4
        width: 22
        height: 22
        Accessible.name: L.propostaChiudi
        ToolTip.visible: hovered
        ToolTip.text: L.propostaChiudi
        ToolTip.delay: 600
        background: Rectangle {
            radius: width / 2
            color: chiudi.down ? Ink.fade(Ink.ink, 0.16) : chiudi.hovered ? Ink.fade(Ink.ink, 0.08) : "transparent"
        }
        contentItem: Item {
            Icona {
                anchors.centerIn: parent
                name: "xmark"
                size: 10
                tint: Ink.ink2
            }
        }
        onClicked: Window.window.close()
    }

    Menu {
        id: menu
        objectName: "menu"
        property string nome
        property string tipo
        Instantiator {
            model: Cartelle.voci(menu.tipo)
            delegate: MenuItem {
                required property var modelData
                objectName: modelData.azione
                text: L[modelData.testo]
                onTriggered: Cartelle.esegui(modelData.azione, menu.nome)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
