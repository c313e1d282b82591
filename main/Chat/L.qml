pragma Singleton
import QtQml
import Lumetto

// The texts for views. The functions read Lingua.it first, so that a binding calling one of them
// is evaluated again when the language changes (a binding tracks properties, not C++ calls).
QtObject {
    readonly property bool it: Lingua.it
    readonly property string offline: Lingua.offline
    readonly property string message: Lingua.message
    readonly property string tomorrow: Lingua.tomorrow
    readonly property string hello: Lingua.hello
    readonly property string remember: Lingua.remember
    readonly property string keep: Lingua.keep
    readonly property string nothing: Lingua.nothing
    readonly property string deepLabel: Lingua.deepLabel
    readonly property string deep: Lingua.deep
    readonly property string deepTitle: Lingua.deepTitle
    readonly property string main: Lingua.main
    readonly property string back: Lingua.back
    readonly property string attach: Lingua.attach
    readonly property string star: Lingua.star
    readonly property string reply: Lingua.reply
    readonly property string copy: Lingua.copy
    readonly property string forget: Lingua.forget
    readonly property string del: Lingua.del
    readonly property string confirm: Lingua.confirm
    readonly property string you: Lingua.you
    readonly property string today: Lingua.today
    readonly property string yesterday: Lingua.yesterday
    readonly property string more: Lingua.more
    readonly property string good: Lingua.good
    readonly property string bad: Lingua.bad
    readonly property string human: Lingua.human
    readonly property string cancel: Lingua.cancel
    readonly property var starters: Lingua.starters

    function s(en: string, it: string): string { return Lingua.it ? it : en }
    function limit(n: int): string { return follow(Lingua.limit(n)) }
    function left(n: int): string { return follow(Lingua.left(n)) }
    function deepHello(title: string): string { return follow(Lingua.deepHello(title)) }
    function notice(code: string): string { return follow(Lingua.notice(code)) }
    function state(word: string): string { return follow(Lingua.state(word)) }

    // Reads the language so that the calling binding depends on it.
    function follow(text: string): string { return Lingua.it !== undefined ? text : text }
}
