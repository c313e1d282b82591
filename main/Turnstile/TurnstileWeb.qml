import QtQuick
import QtWebEngine
import QtWebChannel
import Lumetto

// The widget in a web view. The page is loaded once, when the view is made; the bridge decides where the
// view may go.
Item {
    id: web
    property url base
    signal done(var token)

    TurnstileBridge {
        id: bridge
        objectName: "bridge"
        base: web.base
        page: view.url
        onDone: token => web.done(token)
    }

    WebChannel {
        id: channel
        Component.onCompleted: channel.registerObjects({"bridge": bridge.canale})
    }

    WebEngineView {
        id: view
        objectName: "view"
        anchors.fill: parent
        backgroundColor: "transparent"
        webChannel: channel
        onNavigationRequested: request => bridge.naviga(request)
        onNewWindowRequested: request => bridge.nuovaFinestra(request)
        Component.onCompleted: {
            view.userScripts.insert(Turnstile.tokenHandler(web.base)) // qmllint disable type
            view.loadHtml(Turnstile.page(), web.base)
        }
    }
}
