import QtQuick
import QtWebEngine
import QtWebChannel
import Lumetto

// The lab's editor page in a web view of its own, made with the code screen and gone with it; its bridge
// sends the page the file named `nome` and passes the page's messages on.
Item {
    id: ide
    property var nome

    IDEBridge {
        id: bridge
        objectName: "bridge"
        base: LabWeb.editor
        page: view.url
        nome: ide.nome
        view: view
    }

    WebChannel {
        id: channel
        Component.onCompleted: channel.registerObjects({"bridge": bridge.canale})
    }

    WebEngineView {
        id: view
        objectName: "view"
        anchors.fill: parent
        profile: bridge.profilo // qmllint disable type
        webChannel: channel
        onNavigationRequested: request => bridge.naviga(request)
        onNewWindowRequested: request => LabWeb.nuovaFinestra(request)
        Component.onCompleted: {
            view.userScripts.insert(bridge.gestore()) // qmllint disable type
            view.url = bridge.base
        }
    }
}
