import QtQuick
import Lumetto

// A spring (Molle.h) as an animation: put it in a Behavior or a Transition and give it the spring's
// response and damping fraction.
NumberAnimation {
    property real risposta: 0.35
    property real smorzamento: 0.85

    duration: Molle.durata(risposta, smorzamento)
    easing.type: Easing.BezierSpline
    easing.bezierCurve: Molle.curva(risposta, smorzamento)
}
