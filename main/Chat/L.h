#pragma once
// The interface language: every visible text is picked here, English first, Italian second. Nothing is
// cached: the language is read from "lingua" (and, for "auto", the system language) on every call.
#include "Core/Singleton.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

#include <optional>

namespace L {

bool it();
QString s(const QString &en, const QString &it);

// For tests: the system language code to use in place of the real locale's (nullopt: the real one).
void setSystemLanguage(std::optional<QString> code);

QString offline();
QString message();
QString tomorrow();
QString hello();
QString remember();
QString keep();
QString nothing();
QString deepLabel();
QString deep();
QString deepTitle();
QString main();
QString back();
QString attach();
QString star();
QString reply();
QString copy();
QString forget();
QString del(); // "delete"
QString confirm();
QString you();
QString today();
QString yesterday();
QString more();
QString good();
QString bad();
QString human();
QString cancel();

QHash<QString, QString> notice();
QHash<QString, QString> state();
QStringList starters();

QString limit(qint64 n);
QString left(qint64 n);
QString deepHello(const QString &title);

} // namespace L

// The same table for QML, as the singleton "Lingua" (views use the "L" singleton of L.qml over it).
// Every property notifies when the language changes.
class Lingua : public QObject, public Singleton<Lingua> {
    Q_OBJECT
    QML_NAMED_ELEMENT(Lingua)
    QML_SINGLETON

    Q_PROPERTY(bool it READ it NOTIFY changed)
    Q_PROPERTY(QString offline READ offline NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString tomorrow READ tomorrow NOTIFY changed)
    Q_PROPERTY(QString hello READ hello NOTIFY changed)
    Q_PROPERTY(QString remember READ remember NOTIFY changed)
    Q_PROPERTY(QString keep READ keep NOTIFY changed)
    Q_PROPERTY(QString nothing READ nothing NOTIFY changed)
    Q_PROPERTY(QString deepLabel READ deepLabel NOTIFY changed)
    Q_PROPERTY(QString deep READ deep NOTIFY changed)
    Q_PROPERTY(QString deepTitle READ deepTitle NOTIFY changed)
    Q_PROPERTY(QString main READ main NOTIFY changed)
    Q_PROPERTY(QString back READ back NOTIFY changed)
    Q_PROPERTY(QString attach READ attach NOTIFY changed)
    Q_PROPERTY(QString star READ star NOTIFY changed)
    Q_PROPERTY(QString reply READ reply NOTIFY changed)
    Q_PROPERTY(QString copy READ copy NOTIFY changed)
    Q_PROPERTY(QString forget READ forget NOTIFY changed)
    Q_PROPERTY(QString del READ del NOTIFY changed)
    Q_PROPERTY(QString confirm READ confirm NOTIFY changed)
    Q_PROPERTY(QString you READ you NOTIFY changed)
    Q_PROPERTY(QString today READ today NOTIFY changed)
    Q_PROPERTY(QString yesterday READ yesterday NOTIFY changed)
    Q_PROPERTY(QString more READ more NOTIFY changed)
    Q_PROPERTY(QString good READ good NOTIFY changed)
    Q_PROPERTY(QString bad READ bad NOTIFY changed)
    Q_PROPERTY(QString human READ human NOTIFY changed)
    Q_PROPERTY(QString cancel READ cancel NOTIFY changed)
    Q_PROPERTY(QStringList starters READ starters NOTIFY changed)

public:
    bool it() const { return L::it(); }
    QString offline() const { return L::offline(); }
    QString message() const { return L::message(); }
    QString tomorrow() const { return L::tomorrow(); }
    QString hello() const { return L::hello(); }
    QString remember() const { return L::remember(); }
    QString keep() const { return L::keep(); }
    QString nothing() const { return L::nothing(); }
    QString deepLabel() const { return L::deepLabel(); }
    QString deep() const { return L::deep(); }
    QString deepTitle() const { return L::deepTitle(); }
    QString main() const { return L::main(); }
    QString back() const { return L::back(); }
    QString attach() const { return L::attach(); }
    QString star() const { return L::star(); }
    QString reply() const { return L::reply(); }
    QString copy() const { return L::copy(); }
    QString forget() const { return L::forget(); }
    QString del() const { return L::del(); }
    QString confirm() const { return L::confirm(); }
    QString you() const { return L::you(); }
    QString today() const { return L::today(); }
    QString yesterday() const { return L::yesterday(); }
    QString more() const { return L::more(); }
    QString good() const { return L::good(); }
    QString bad() const { return L::bad(); }
    QString human() const { return L::human(); }
    QString cancel() const { return L::cancel(); }
    QStringList starters() const { return L::starters(); }

    Q_INVOKABLE QString s(const QString &en, const QString &it) const { return L::s(en, it); }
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
