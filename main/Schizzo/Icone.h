#pragma once
// The outline icons that sketches name with an `icona` element: fetched one file each from the icon
// set's package on a CDN, kept in the cache folder for later launches, held parsed in memory for the
// process. Loading runs off the GUI thread; the in-memory cache is read and written under one lock.
#include "Schizzo/SVGLettore.h"

#include <QFuture>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class Icone {
public:
    // The icon names an element's sketch markup references, lower-cased.
    static QSet<QString> nomi(const QString &markup);

    // Loads every name of the set that has the icon-name form and no cache entry yet: from its file in
    // `dir()`, else from the CDN. When the future finishes, each of them has an entry. Never fails.
    static QFuture<void> carica(const QSet<QString> &nomi);

    // The cache entry of a name: nothing when it has none, a null tree when the icon is unavailable.
    static std::optional<std::shared_ptr<const Nodo>> cache(const QString &nome);

    // <cache folder>/lucide, worked out once.
    static QString dir();
    // The origin icons are fetched from: $LUMETTO_ICONE when set, else the build's setting.
    static QString origine();
    // The download address of an icon.
    static QUrl indirizzo(const QString &nome);

    // The icon's drawing elements from the text of an icon file: the markup inside its outer svg element,
    // read by SVGLettore. Nothing when the text holds no icon.
    static std::shared_ptr<const Nodo> estrai(const QString &text);

    static constexpr const char *percorso = "/npm/lucide-static@0.460.0/icons/";
    // Bodies larger than this are not icons.
    static constexpr qint64 maxByte = 1 << 20;
};
