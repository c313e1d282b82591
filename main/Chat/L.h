#pragma once
// The interface language: every visible text is picked here, English first, Italian second. Nothing is
// cached: the language is read from "lingua" (and, for "auto", the system language) on every call.
//
// The texts are written once, in the two tables below. From them come the C++ functions (`L::offline()`),
// the properties of `Testi` and so of the views' `L` singleton (L.qml). To add a text, add a row.
#include "Core/Singleton.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

#include <optional>

// name, English, Italian (`del` is "delete")
#define LUMETTO_TEXTS(X)                                                                                     \
    X(offline, "Can't reach Lumetto. Check your connection.",                                                \
      "Non riesco a raggiungere Lumetto. Controlla la connessione.")                                         \
    X(message, "Message Lumetto", "Scrivi a Lumetto")                                                        \
    X(tomorrow, "Back tomorrow", "Ci vediamo domani")                                                        \
    X(hello, "hi, I'm Lumetto. short answers, like texting a friend. what's up?",                            \
      "ciao, sono Lumetto. risposte corte, come in chat con un amico. dimmi")                                \
    X(remember, "What I remember", "Cosa ricordo")                                                           \
    X(keep, "I only keep what helps me help you. Remove anything, anytime.",                                 \
      "Tengo solo quello che mi serve per aiutarti. Puoi togliere tutto, quando vuoi.")                      \
    X(nothing, "Nothing yet. I'll remember only what helps.",                                                \
      "Ancora niente. Ricordo solo quello che serve.")                                                       \
    X(deepLabel, "Deep dives", "Approfondimenti")                                                            \
    X(deep, "Go deeper", "Approfondisci")                                                                    \
    X(deepTitle, "Deep dive", "Approfondimento")                                                             \
    X(main, "Main chat", "Chat principale")                                                                  \
    X(back, "Back to chat", "Torna alla chat")                                                               \
    X(attach, "Send a photo or file", "Manda una foto o un file")                                            \
    X(star, "Let the main chat know this", "Fallo sapere alla chat principale")                              \
    X(reply, "Reply", "Rispondi")                                                                            \
    X(copy, "Copy", "Copia")                                                                                 \
    X(forget, "Forget this", "Dimentica")                                                                    \
    X(del, "Delete my chat", "Cancella la chat")                                                             \
    X(confirm, "Delete the whole chat and everything Lumetto remembers about you? This can't be undone.",    \
      "Cancellare tutta la chat e tutto quello che Lumetto ricorda di te? Non si può tornare indietro.")     \
    X(you, "You", "Tu")                                                                                      \
    X(today, "Today", "Oggi")                                                                                \
    X(yesterday, "Yesterday", "Ieri")                                                                        \
    X(more, "tell me more", "dimmi di più")                                                                  \
    X(good, "Good answer", "Risposta utile")                                                                 \
    X(bad, "Bad answer", "Risposta sbagliata")                                                               \
    X(human, "Quick check that you're human", "Controllo veloce: sei umano?")                                \
    X(cancel, "Cancel", "Annulla")                                                                           \
    X(settings, "Settings", "Impostazioni")                                                                  \
    X(checkUpdates, "Check for updates…", "Cerca aggiornamenti…")                                            \
    X(reportBug, "Report a bug…", "Segnala un bug…")                                                         \
    X(unavailable, "Not available right now", "Al momento non disponibile")                                  \
    X(unavailableWhy,                                                                                        \
      "Aulario is still in alpha and its server is off. The chat and the screen helper work as usual.",      \
      "L'Aulario è ancora in alpha e il suo server è spento. La chat e l'aiuto sullo schermo funzionano "  \
      "come sempre.")                                                                                        \
    X(library, "Library", "Libreria")                                                                        \
    X(yourFiles, "Your files", "I tuoi file")                                                                \
    X(tabGeneral, "General", "Generale")                                                                     \
    X(tabShortcuts, "Shortcuts", "Scorciatoie")                                                              \
    X(tabUsage, "Usage", "Utilizzo")                                                                         \
    X(tabBug, "Report a bug", "Segnala un bug")                                                              \
    X(welcomeTitle, "Hi, I'm Lumetto", "Ciao, sono Lumetto")                                                 \
    X(welcomeText,                                                                                           \
      "Short answers, like texting a friend. Ask me anything: I remember only what helps, and you can "      \
      "delete it whenever you want.",                                                                        \
      "Risposte corte, come in chat con un amico. Chiedimi quello che vuoi: ricordo solo quello che "        \
      "serve, e puoi cancellarlo quando vuoi.")                                                              \
    X(welcomeStart, "Let's start", "Iniziamo")                                                              \
    /* the chat window */                                                                                    \
    X(words, "words", "parole")

// name, the one text of both languages: names, marks and words that are not translated
#define LUMETTO_FIXED_TEXTS(X)                                                                               \
    X(lumetto, "Lumetto")                                                                                    \
    X(aulario, "Aulario")                                                                                    \
    X(chatTab, "Chat")                                                                                       \
    X(home, "Home")                                                                                          \
    X(hide, "nascondi")                                                                                      \
    X(alphaBadge, "ALPHA")                                                                                   \
    X(betaBadge, "BETA")                                                                                     \
    X(alphaMark, "α")

namespace L {

bool it();
QString s(const QString &en, const QString &it);

// For tests: the system language code to use in place of the real locale's (nullopt: the real one).
void setSystemLanguage(std::optional<QString> code);

#define LUMETTO_TEXT_FUNCTION(name, ...) QString name();
LUMETTO_TEXTS(LUMETTO_TEXT_FUNCTION)
LUMETTO_FIXED_TEXTS(LUMETTO_TEXT_FUNCTION)
#undef LUMETTO_TEXT_FUNCTION

// The notice texts by the chat server's error code, the activity labels by assistant state, the
// conversation starters: constant tables, one per language.
const QHash<QString, QString> &notice();
const QHash<QString, QString> &state();
const QStringList &starters();

QString limit(qint64 n);
QString left(qint64 n);
QString deepHello(const QString &title);

} // namespace L

// The language's one change signal, for C++ readers and for QML as the singleton "Lingua" (L.qml reads
// it so that its functions follow the language).
class Lingua : public QObject, public Singleton<Lingua> {
    Q_OBJECT
    QML_NAMED_ELEMENT(Lingua)
    QML_SINGLETON

    Q_PROPERTY(bool it READ it NOTIFY changed)
    Q_PROPERTY(QStringList starters READ starters NOTIFY changed)

public:
    bool it() const { return L::it(); }
    QStringList starters() const { return L::starters(); }

    Q_INVOKABLE QString limit(qint64 n) const { return L::limit(n); }
    Q_INVOKABLE QString left(qint64 n) const { return L::left(n); }
    Q_INVOKABLE QString deepHello(const QString &title) const { return L::deepHello(title); }
    Q_INVOKABLE QString notice(const QString &code) const { return L::notice().value(code); }
    Q_INVOKABLE QString state(const QString &word) const { return L::state().value(word); }

    // Tells every reader that the language may have changed (the setting, or the system language).
    void refresh() { emit changed(); }

signals:
    void changed();

private:
    friend Singleton<Lingua>;
    Lingua();
};

// Every text of the tables as a property that notifies when the language changes: the root of the views'
// `L` singleton (L.qml), one per engine.
#define LUMETTO_TEXT_PROPERTY(name, ...) Q_PROPERTY(QString name READ name NOTIFY changed)
#define LUMETTO_TEXT_READER(name, ...)                                                                       \
    QString name() const { return L::name(); }

class Testi : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool it READ it NOTIFY changed)
    Q_PROPERTY(QStringList starters READ starters NOTIFY changed)
    LUMETTO_TEXTS(LUMETTO_TEXT_PROPERTY)
    LUMETTO_FIXED_TEXTS(LUMETTO_TEXT_PROPERTY)

public:
    explicit Testi(QObject *parent = nullptr);

    bool it() const { return L::it(); }
    QStringList starters() const { return L::starters(); }
    LUMETTO_TEXTS(LUMETTO_TEXT_READER)
    LUMETTO_FIXED_TEXTS(LUMETTO_TEXT_READER)

signals:
    void changed();
};

#undef LUMETTO_TEXT_PROPERTY
#undef LUMETTO_TEXT_READER
