#pragma once
// Stand-ins for the desktop around the screen helper: a desktop whose active process, applications and
// picture the test sets, and a label reader that gives a fixed list.
#include "Platform/Desktop.h"
#include "Schermo/Schermo.h"

#include <QColor>
#include <QFuture>

class FintoDesktop : public Desktop {
public:
    std::optional<qint64> attivo;
    std::optional<AppWindow> davanti; // the other application in front
    bool senzaNoi = true;             // pictures leave our windows out
    QList<quint32> attivate;          // windows handed the focus, in order
    QStringList apps;
    QColor colore = Qt::darkCyan;
    QList<QRect> aree; // every area asked for

    std::optional<qint64> activePid() override { return attivo; }
    std::optional<AppWindow> activeApp() override { return davanti; }
    bool picturesLeaveUsOut() override { return senzaNoi; }
    void activate(quint32 window) override { attivate.append(window); }
    QStringList runningApps() override { return apps; }
    std::optional<qint64> panelPid() override { return std::nullopt; }
    QImage picture(const QRect &area) override {
        aree.append(area);
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(colore);
        return image;
    }
    void attiva(const AppWindow &w) { emit activated(w); }
};

class FinteParole : public AccessibleWords {
public:
    std::optional<QList<Parola>> parole = QList<Parola>(); // nothing: no accessibility bus
    QList<qint64> lette;                                   // the processes asked for
    void enable() override {}
    QFuture<std::optional<QList<Parola>>> read(qint64 pid, QRect, std::optional<qint64>) override {
        lette.append(pid);
        return QtFuture::makeReadyFuture(parole);
    }
};

// A session on `server` with the fakes; the human check answers with `token` (nothing: cancelled).
struct Banco {
    std::shared_ptr<FintoDesktop> desktop = std::make_shared<FintoDesktop>();
    std::shared_ptr<FinteParole> parole = std::make_shared<FinteParole>();
    std::optional<QString> token;
    int controlli = 0;
    std::unique_ptr<Schermo> schermo;

    // `davanti`: the other application in front when the session starts.
    explicit Banco(const QString &server, bool x11 = true, std::optional<AppWindow> davanti = {}) {
        desktop->davanti = davanti;
        Schermo::Parti parti;
        parti.chatServer = server;
        parti.wayland = false; // whatever session runs the tests
        if (x11) parti.desktop = desktop;
        parti.words = parole;
        parti.umano = [this]() -> QCoro::Task<std::optional<QString>> {
            ++controlli;
            co_return token;
        };
        schermo = std::make_unique<Schermo>(std::move(parti));
        schermo->pausaFatto = std::chrono::milliseconds(50);
        schermo->avvia();
    }
};
