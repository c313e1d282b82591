// The study workspace against the stand-in, each case in a process of its own so that its peak memory is
// its own. Run under X:
//   scripts/with_session.sh x11 build/bench/bench_studio
// - files panel: a notebook of 5,000 files in 250 folders; the time from showing the panel to its first
//   frame, beside a plain window listing the same names; the process's peak memory; and the time from
//   opening a file (the open row changes) to the panel's next frame. Under a software renderer most of a
//   new window's first frame goes to compiling its shaders, which the renderer caches on disk: the first
//   case runs with the cache as a first launch finds it (empty in a fresh session), the second as every
//   later launch does;
// - notes: the time from opening a notes file of 20 KB, 200 KB and 2 MB to the first frame of the
//   editor showing it, editable; beside a plain TextArea given the same text; and the same editor made
//   again (the notes screen coming back);
// - typing: the GUI thread's CPU time for one key in a 1 MB note, up to the frame that shows it.
// Each line gives the goal, and the figure measured before the panel made only its visible rows and
// before the editor stopped comparing the whole text on every key.
#include "Aulario/Quaderno.h"
#include "Buddy/BuddyScheme.h"
#include "Cartelle/Cartelle.h"
#include "Core/Defaults.h"
#include "Core/Finestre.h"
#include "Core/QmlModule.h"
#include "StandinFixture.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

qint64 picco() {
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void prossimoFrame(QQuickWindow &w) {
    QEventLoop loop;
    QObject::connect(&w, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    w.update();
    loop.exec();
}

// Notes of about `byte` bytes: lines of prose, a blank line between paragraphs.
QByteArray appunti(qsizetype byte) {
    static const char *const parole[] = {
        "la",       "rivoluzione", "francese",  "cominciò", "nel",        "1789", "quando", "gli",   "stati",
        "generali", "furono",      "convocati", "a",        "Versailles", "e",    "il",     "terzo", "stato"};
    QByteArray out;
    out.reserve(byte + 100);
    int n = 0, riga = 0;
    while (out.size() < byte) {
        out += parole[n++ % std::size(parole)];
        if (++riga % 14 == 0)
            out += n % 5 == 0 ? "\n\n" : "\n";
        else
            out += ' ';
    }
    return out;
}

// A bare window to its first frame: the process's first one pays for setting up the renderer.
double primaFinestra(QQmlEngine &engine) {
    QQmlComponent c(&engine);
    c.setData("import QtQuick\nWindow { width: 250; height: 440; visible: true }", QUrl());
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(c.create()));
    if (!w) qFatal("%s", qPrintable(c.errorString()));
    prossimoFrame(*w);
    return clock.nsecsElapsed() / 1e6;
}

// A plain window of the panel's size with a plain list of the same names, one line of text each: what
// any window with such a list costs.
double listaSemplice(QQmlEngine &engine, const QStringList &nomi) {
    QQmlComponent c(&engine);
    c.setData("import QtQuick\nimport QtQuick.Controls.Basic\n"
              "Window { width: 250; height: 440; property alias nomi: lista.model\n"
              "  ListView { id: lista; anchors.fill: parent; clip: true; ScrollBar.vertical: ScrollBar {}\n"
              "    delegate: Text { required property string modelData; height: 30; text: modelData } } }",
              QUrl());
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QQuickWindow> w(
        qobject_cast<QQuickWindow *>(c.createWithInitialProperties({{"nomi", nomi}})));
    if (!w) qFatal("%s", qPrintable(c.errorString()));
    w->show();
    prossimoFrame(*w);
    return clock.nsecsElapsed() / 1e6;
}

// `riprova`: the software renderer's shader cache (kept on disk, like a user's) already holds what the
// panel draws, as on every launch after the first; otherwise the panel compiles its shaders first.
int filePanel(int quanti, bool riprova) {
    Standin standin;
    QStringList nomi;
    for (int i = 0; i < quanti; ++i) {
        const QString nome = u"corso%1/lezione%2.md"_s.arg(i % 250, 3, 10, QChar(u'0')).arg(i);
        standin.writeData(u"quaderno/"_s + nome, "x");
        nomi << nome;
    }
    if (!standin.start()) qFatal("the stand-in did not start");
    Quaderno &q = Quaderno::shared();
    q.setLab(standin.base());
    QCoro::waitFor(q.aggiorna());
    if (q.file().size() != quanti) qFatal("the notebook has %lld files", qlonglong(q.file().size()));
    QQmlEngine engine;
    Finestre::shared().usa(engine);
    primaFinestra(engine);
    const double semplice = listaSemplice(engine, nomi);
    const qint64 prima = picco();
    QElapsedTimer clock;
    clock.start();
    Cartelle::shared().mostra(false);
    QQuickWindow *w = Cartelle::shared().pannello();
    if (!w) qFatal("no panel");
    prossimoFrame(*w);
    const double mostra = clock.nsecsElapsed() / 1e6;
    // Let the refresh that the list starts come back (the same files: nothing changes).
    QTest::qWait(500);
    clock.restart();
    if (quanti) q.setAperto(q.file()[quanti / 2].nome);
    prossimoFrame(*w);
    const double apri = clock.nsecsElapsed() / 1e6;
    if (!riprova) {
        std::printf("files panel, %d files, the renderer's shaders not yet cached (first launch): shown in "
                    "%7.1f ms, plain list of the same names %7.1f ms\n",
                    quanti, mostra, semplice);
        return 0;
    }
    std::printf("files panel, 5,000 files: shown in %7.1f ms (goal < 300, before 14,500), plain list of the "
                "same names %7.1f ms; peak %lld MB (goal < 200, before 1,220; %lld MB before the panel)\n",
                mostra, semplice, picco(), prima);
    std::printf("files panel, 5,000 files: a file opened, next frame in %7.1f ms (before 17,800)\n", apri);
    return 0;
}

// The time from `avvia` to the first frame that shows `testo` in the window's text area.
double mostrata(QQuickWindow &w, QQuickItem *area, qsizetype lunghezza, const std::function<void()> &avvia) {
    QElapsedTimer clock;
    clock.start();
    avvia();
    while (area->property("length").toInt() < lunghezza * 9 / 10)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    prossimoFrame(w);
    return clock.nsecsElapsed() / 1e6;
}

int notes() {
    Standin standin;
    const qsizetype misure[] = {20 << 10, 200 << 10, 2 << 20};
    for (qsizetype m : misure)
        standin.writeData(u"quaderno/n%1.md"_s.arg(m), appunti(m));
    standin.writeData(u"quaderno/vuoto.md"_s, "");
    if (!standin.start()) qFatal("the stand-in did not start");
    Quaderno &q = Quaderno::shared();
    q.setLab(standin.base());
    QQmlEngine engine;
    QQuickWindow w;
    w.resize(1000, 760);
    w.show();
    prossimoFrame(w); // the window's own first frame, before anything is timed
    QQmlComponent editore(&engine, qmlFile(u"Aulario/Appunti.qml"_s));
    QQmlComponent piano(&engine);
    piano.setData("import QtQuick\nimport QtQuick.Controls.Basic\n"
                  "ScrollView { TextArea { objectName: \"area\"; wrapMode: TextEdit.Wrap } }",
                  QUrl());
    const auto metti = [&](QQmlComponent &c) {
        auto *v = qobject_cast<QQuickItem *>(c.create());
        if (!v) qFatal("%s", qPrintable(c.errorString()));
        v->setParentItem(w.contentItem());
        v->setSize(w.size());
        return std::unique_ptr<QQuickItem>(v);
    };
    const auto area = [](QQuickItem *v) { return v->findChild<QQuickItem *>(u"area"_s); };
    for (qsizetype m : misure) {
        const QString nome = u"n%1.md"_s.arg(m);
        const QString testo = QString::fromUtf8(appunti(m));
        // The plain area first, then the editor: each on a fresh view.
        double pianoMs = 0;
        {
            auto v = metti(piano);
            pianoMs =
                mostrata(w, area(v.get()), testo.size(), [&] { area(v.get())->setProperty("text", testo); });
        }
        QCoro::waitFor(q.apri(u"vuoto.md"_s)); // nothing open: the editor's text comes with the opening
        auto v = metti(editore);
        prossimoFrame(w);
        const double editoreMs = mostrata(w, area(v.get()), testo.size(), [&] { q.apri(nome); });
        v.reset();
        prossimoFrame(w);
        QElapsedTimer clock;
        clock.start();
        auto di_nuovo = metti(editore);
        while (area(di_nuovo.get())->property("length").toInt() < testo.size() * 9 / 10)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        prossimoFrame(w);
        const double rifatto = clock.nsecsElapsed() / 1e6;
        std::printf("notes, %5lld KB: opened and shown in %8.1f ms (goal < 1,000 at 2 MB; before 600 / "
                    "2,000 / 9,000-12,000), made again %8.1f ms, plain TextArea %8.1f ms\n",
                    qlonglong(m >> 10), editoreMs, rifatto, pianoMs);
    }
    return 0;
}

// The GUI thread's CPU for each of 60 keys typed into `area` mid-text, up to the frame that shows it.
QList<double> tastiera(QQuickWindow &w, QQuickItem *area) {
    w.requestActivate();
    if (!QTest::qWaitForWindowActive(&w)) qFatal("the window did not become active");
    area->forceActiveFocus();
    area->setProperty("cursorPosition", 500000);
    prossimoFrame(w);
    QList<double> tasti;
    for (int i = 0; i < 60; ++i) {
        const double da = cpuMs();
        QTest::keyClick(&w, i % 7 == 6 ? ' ' : char('a' + i % 26));
        prossimoFrame(w);
        tasti << cpuMs() - da;
    }
    std::sort(tasti.begin(), tasti.end());
    return tasti;
}

int typing() {
    Standin standin;
    const QByteArray mega = appunti(1 << 20);
    standin.writeData(u"quaderno/mega.md"_s, mega);
    if (!standin.start()) qFatal("the stand-in did not start");
    Quaderno &q = Quaderno::shared();
    q.setLab(standin.base());
    QQmlEngine engine;
    QQuickWindow w;
    w.resize(1000, 760);
    w.show();
    const auto area = [](QQuickItem *v) { return v->findChild<QQuickItem *>(u"area"_s); };
    const auto attendi = [&](QQuickItem *a) {
        while (a->property("length").toInt() < mega.size() * 9 / 10)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    QList<double> piano;
    {
        QQmlComponent c(&engine);
        c.setData("import QtQuick\nimport QtQuick.Controls.Basic\n"
                  "ScrollView { TextArea { objectName: \"area\"; wrapMode: TextEdit.Wrap } }",
                  QUrl());
        std::unique_ptr<QQuickItem> v(qobject_cast<QQuickItem *>(c.create()));
        v->setParentItem(w.contentItem());
        v->setSize(w.size());
        area(v.get())->setProperty("text", QString::fromUtf8(mega));
        attendi(area(v.get()));
        piano = tastiera(w, area(v.get()));
    }
    QQmlComponent editore(&engine, qmlFile(u"Aulario/Appunti.qml"_s));
    std::unique_ptr<QQuickItem> v(qobject_cast<QQuickItem *>(editore.create()));
    if (!v) qFatal("%s", qPrintable(editore.errorString()));
    v->setParentItem(w.contentItem());
    v->setSize(w.size());
    QCoro::waitFor(q.apri(u"mega.md"_s));
    attendi(area(v.get()));
    const QList<double> tasti = tastiera(w, area(v.get()));
    std::printf("typing in a 1 MB note: GUI thread CPU per key, median %6.2f ms, worst %6.2f ms "
                "(goal < 2; before 14); plain TextArea median %6.2f ms, worst %6.2f ms\n",
                tasti[tasti.size() / 2], tasti.last(), piano[piano.size() / 2], piano.last());
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    BuddyScheme::registerScheme();
    QGuiApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("LUMETTO_STANDIN")) qputenv("LUMETTO_STANDIN", LUMETTO_STANDIN);
    Defaults::shared().set("lingua", "en");
    const QStringList args = app.arguments();
    if (args.size() > 1) {
        if (args[1] == u"first") return filePanel(5000, false);
        if (args[1] == u"files") return filePanel(5000, true);
        if (args[1] == u"notes") return notes();
        if (args[1] == u"typing") return typing();
        return 2;
    }
    for (const char *caso : {"first", "files", "notes", "typing"}) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(app.applicationFilePath(), {QString::fromLatin1(caso)});
        p.waitForFinished(-1);
    }
    return 0;
}
