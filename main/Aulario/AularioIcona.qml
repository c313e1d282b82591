import QtQuick
import Lumetto

// The type badge of a notebook row: the kind's symbol in its colour on a rounded tile of that colour.
Rectangle {
    id: badge
    property string tipo
    property bool primo: false
    readonly property color colore: Verde.coloreBadge(tipo, primo, Ink.ink2)

    implicitWidth: 24
    implicitHeight: 24
    radius: 8
    color: Verde.fondoBadge(tipo, primo, Ink.ink2)

    Icona {
        objectName: "simbolo"
        anchors.centerIn: parent
        name: Verde.simboloBadge(badge.tipo)
        tint: badge.colore
        size: 13
    }
}
