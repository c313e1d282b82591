import QtQuick
import Qt5Compat.GraphicalEffects

// A picture loaded from an address, clipped to a rounded rectangle around the part of it that shows (the
// whole frame when it fills it, the fitted picture when it keeps its proportions inside the frame).
Item {
    id: root

    property alias source: foto.source
    property alias fillMode: foto.fillMode
    property alias status: foto.status
    property real radius: 10
    readonly property real naturale: foto.implicitHeight

    Image {
        id: foto
        anchors.fill: parent
        asynchronous: true
        visible: false
    }
    Item {
        id: sagoma
        anchors.fill: parent
        visible: false
        Rectangle {
            anchors.centerIn: parent
            width: foto.fillMode === Image.PreserveAspectFit ? foto.paintedWidth : parent.width
            height: foto.fillMode === Image.PreserveAspectFit ? foto.paintedHeight : parent.height
            radius: root.radius
            antialiasing: true
        }
    }
    OpacityMask {
        anchors.fill: parent
        visible: foto.status === Image.Ready
        source: foto
        maskSource: sagoma
    }
}
