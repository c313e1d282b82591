pragma Singleton
import QtQml
import Lumetto

// The texts for views: every row of the text table is a property (Testi); the texts built around a number
// or a word are functions that read Lingua.it first, so that a binding calling one of them is evaluated
// again when the language changes (a binding tracks properties, not C++ calls).
Testi {
    function limit(n: int): string { return follow(Lingua.limit(n)) }
    function left(n: int): string { return follow(Lingua.left(n)) }
    function deepHello(title: string): string { return follow(Lingua.deepHello(title)) }
    function notice(code: string): string { return follow(Lingua.notice(code)) }
    function state(word: string): string { return follow(Lingua.state(word)) }

    // Reads the language so that the calling binding depends on it.
    function follow(text: string): string { return Lingua.it !== undefined ? text : text }
}
