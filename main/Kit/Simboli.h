#pragma once
// The bundled outline icons (24 × 24, drawn with stroke="currentColor"), looked up by the system symbol
// names the views use ("gearshape", "xmark", …). Views show them through the image provider "icone",
// which paints an icon in the colour asked for at the size asked for.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Simboli : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Also installs the image provider on the engine.
    static Simboli *create(QQmlEngine *engine, QJSEngine *);

    // The resource file of a symbol name, or nothing for a name without an icon.
    static QString file(const QString &name);
    static const QHash<QString, QString> &nomi();
    // The icon painted in `colour`, `size` pixels square; a null image for an unknown name.
    static QImage immagine(const QString &name, const QColor &colour, QSize size);

    // For views: the image source of an icon in a colour.
    Q_INVOKABLE static QUrl sorgente(const QString &name, const QColor &colour);

private:
    Simboli() = default;
};
