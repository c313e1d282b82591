import QtQuick
import QtWebEngine
import QtWebChannel
import Lumetto

// The widget in a web view. The page is loaded once, when the view is made.
Item {
    id: web
    property url base
    signal done(var token)

    TurnstileBridge {
        id: bridge
        objectName: "bridge"
        WebChannel.id: "bridge" // qmllint disable type
        onDone: token => web.done(token)
    }

    WebChannel {
        id: channel
        registeredObjects: [bridge]
    }

    WebEngineView {
        id: view
        objectName: "view"
        anchors.fill: parent
        backgroundColor: "transparent"
        webChannel: channel
        Component.onCompleted: {
            view.userScripts.insert(Turnstile.tokenHandler()) // qmllint disable type
            view.loadHtml(Turnstile.page(), web.base)
        }
    }
}
