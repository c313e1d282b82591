#pragma once
// What the sidebar decides: whether the deep-dive section is there, which row is the open conversation,
// what the study rows open, and opening a deep dive by its time (a whole number of milliseconds that a view
// holds as a double, so it is turned back into its decimal text here).
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Lato : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Lato *create(QQmlEngine *, QJSEngine *);

    // The decimal text of a deep dive's time, as the conversation selector holds it.
    static QString selettore(const QVariant &at);

    // A conversation selector is set: a deep dive is open.
    Q_INVOKABLE static bool aperta(const QVariant &c);
    // The section is there while a deep dive is open or there are deep dives.
    Q_INVOKABLE static bool sezioneProfonda(const QVariant &c, const QVariantList &branches);
    // The deep dive at `at` is the open conversation.
    Q_INVOKABLE static bool forte(const QVariant &c, const QVariant &at);
    // Opens the deep dive at `at` (again, when it is already open).
    Q_INVOKABLE static void apriRamo(const QVariant &at);
    // The study sidebar's rows: shows a workspace screen with no notebook file open.
    Q_INVOKABLE static void mostraVista(const QString &vista);

private:
    Lato() = default;
};
