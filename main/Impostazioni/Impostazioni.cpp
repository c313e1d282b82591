/*
 * Gives the settings window its tab and usage figures and opens it on demand. The figures are
 * computed on each read from Chat and the daily counters, and the constructor wires every source
 * that can change them to usoChanged. The tab lives in Defaults alone, so apri, a QML write and an
 * outside change all reach views through schedaChanged.
 */
#include "Impostazioni/Impostazioni.h"
#include "Core/QmlModule.h"

#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/Finestre.h"
#include "Core/L.h"
#include "Core/Utilizzo.h"

#include <QGuiApplication>

#include <QJSEngine>
#include <QQuickWindow>

namespace {
const QString schedaKey = QStringLiteral("impostazioni-scheda");
}

Impostazioni::Impostazioni() {
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == schedaKey) emit schedaChanged();
        if (key.startsWith(u"uso-")) emit usoChanged();
    });
    connect(&Chat::shared(), &Chat::limitChanged, this, &Impostazioni::usoChanged);
    connect(&Chat::shared(), &Chat::leftChanged, this, &Impostazioni::usoChanged);
    connect(&Lingua::shared(), &Lingua::changed, this, [this] {
        // usoChat may hold the words of L::noLimit, so its text depends on the language too.
        emit usoChanged();
        // Every window draws again in the new language.
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (auto *quick = qobject_cast<QQuickWindow *>(window)) quick->update();
    });
}

QString Impostazioni::usoChat() const {
    const std::optional<qint64> limit = Chat::shared().limit(), left = Chat::shared().left();
    if (!limit || !left) return L::noLimit();
    // A limit of 50 with 12 left reads "38 / 50".
    return QStringLiteral("%1 / %2").arg(*limit - *left).arg(*limit);
}

QString Impostazioni::usoSchermo() const {
    return QString::number(Utilizzo::oggi(QStringLiteral("schermo")));
}

QString Impostazioni::usoLezioni() const {
    return QString::number(Utilizzo::oggi(QStringLiteral("lezione")));
}

QString Impostazioni::scheda() const {
    // Only the four tabs exist: any other stored value shows the first.
    const std::optional<QString> stored = Defaults::shared().string(schedaKey);
    static const QStringList tabs{"generale", "tasti", "uso", "bug"};
    return stored && tabs.contains(*stored) ? *stored : QStringLiteral("generale");
}

void Impostazioni::setScheda(const QString &tab) { Defaults::shared().set(schedaKey, tab); }

void Impostazioni::apri(const QString &tab) {
    // Stored before the window is made, so a new window already finds this tab in scheda.
    setScheda(tab);
    mostra();
}

void Impostazioni::mostra() {
    // Made on first use and then reused; the QPointer turns null if the window is destroyed, and
    // the next call makes another.
    if (!m_finestra) m_finestra = Finestre::shared().crea(qmlFile("Impostazioni/ImpostazioniWindow.qml"));
    if (!m_finestra) return;
    m_finestra->show();
    m_finestra->raise();
    m_finestra->requestActivate();
}
