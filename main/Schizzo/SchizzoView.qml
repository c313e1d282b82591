import QtQuick
import Lumetto

// One traced sketch, drawn as if by hand: all strokes grow together for 0.9 s after `ritardo` seconds,
// labels fade in during the second half; with pointer targets, a red ring is traced round them 1.2 s
// after the start and fades out 2.4 s later. Without `anima` the finished sketch shows at once.
Item {
    id: root

    property var foglio
    property var parti: []
    property real ritardo: 0
    property bool anima: true

    implicitHeight: tela.height

    SchizzoTela {
        id: tela
        foglio: root.foglio
        parti: root.parti
        p: root.anima ? 0 : 1
        width: root.width
        height: tela.implicitHeight
    }

    SequentialAnimation {
        id: disegno
        PauseAnimation { duration: root.ritardo * 1000 }
        NumberAnimation {
            target: tela; property: "p"; to: 1; duration: 900
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }

    SequentialAnimation {
        id: puntatore
        PauseAnimation { duration: (root.ritardo + 1.2) * 1000 }
        NumberAnimation {
            target: tela; property: "indica"; to: 1; duration: 600
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }
        PauseAnimation { duration: 1800 }
        NumberAnimation {
            target: tela; property: "indica"; to: 2; duration: 500
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 1, 1, 1, 1]
        }
    }

    Component.onCompleted: {
        if (!root.anima) return
        disegno.start()
        if (tela.indicabile) puntatore.start()
    }
}
