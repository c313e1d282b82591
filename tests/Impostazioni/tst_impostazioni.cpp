// The settings window's tab: "impostazioni-scheda", "generale" while it is absent or not a text; the
// window's tabs follow it and write it. And what its tabs show: the recorder, the usage, a row's label
// kept whole while recording, and a picker's highlighted entry readable in both appearances.
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "Core/QmlModule.h"
#include "Core/Utilizzo.h"
#include "FakeServer.h"
#include "Impostazioni/Impostazioni.h"
#include "Impostazioni/RegistraTasti.h"
#include "Impostazioni/Scorciatoia.h"
#include "Kit/Ink.h"
#include "StandinFixture.h"
#include "ViewTest.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <cmath>

namespace {

// A key as the X server reports it: the key code comes with the event.
bool press(QWindow &window, int key, Qt::KeyboardModifiers modifiers, quint32 code,
           const QString &text = {}) {
    // The code goes in as the native scan code, separate from the Qt key, because the recorder
    // stores both the combination and the code.
    QKeyEvent event(QEvent::KeyPress, key, modifiers, code, 0, 0, text);
    // sendEvent delivers before it returns, event filters included, so callers can check the
    // outcome on the next line.
    QCoreApplication::sendEvent(&window, &event);
    return event.isAccepted();
}

// Sent as the key code along with Key_K, and expected back from Scorciatoia::tasto() once the
// combination is accepted.
constexpr quint32 codiceK = 45;

// Every item under `root` in the visual tree (a list's delegates have no QObject parent).
QList<QQuickItem *> discendenti(QQuickItem *root) {
    // Walks depth first, each item ahead of its own descendants; `root` itself is not in the list.
    QList<QQuickItem *> out;
    for (QQuickItem *child : root->childItems())
        out << child << discendenti(child);
    return out;
}

} // namespace

// The tests share the singletons behind shared(): stored settings, current tab, shortcut and
// appearance. A test that changes the language, shortcut or appearance puts it back at its end,
// since later ones compare English text and default values.
class TstImpostazioni : public QObject {
    Q_OBJECT

    FakeServer server;

    // The settings window shown on `scheda`.
    static std::unique_ptr<QQuickWindow> apri(QQmlEngine &engine, const char *scheda) {
        QQmlComponent component(&engine, qmlFile("Impostazioni/ImpostazioniWindow.qml"));
        // Null when the QML fails to load or its root is not a window, so callers check the
        // pointer before use. They also declare the engine first, so that the window is destroyed
        // before it.
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        Impostazioni::shared().setScheda(QString::fromLatin1(scheda));
        if (window) window->show();
        return window;
    }

private slots:
    void initTestCase() {
        // The figures feed usage(): a limit of 30 with 12 left makes 18 used, shown as "18 / 30".
        server.setDefault("GET", "/api/state", {200, R"({"items": [], "limit": 30, "left": 12})"});
        // Set once before the tests run, so the address is in place when usage() opens the chat.
        qputenv("LUMETTO_SERVER", server.base().toUtf8());
        Defaults::shared().set("lingua", "en");
    }

    // Runs before each test and each data row, so a tab stored by one does not become the starting
    // tab of the next.
    void init() { Defaults::shared().remove("impostazioni-scheda"); }

    void tab_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("tab");
        // The invalid QVariant tells tab() to store nothing, leaving the key as init() left it:
        // absent.
        QTest::newRow("absent") << QVariant() << "generale";
        QTest::newRow("uso") << QVariant("uso") << "uso";
        QTest::newRow("not a text") << QVariant(3) << "generale";
        // A proper text that names no tab falls back just as a wrong type does.
        QTest::newRow("no such tab") << QVariant("avanzate") << "generale";
    }
    void tab() {
        QFETCH(QVariant, stored);
        QFETCH(QString, tab);
        if (stored.isValid()) Defaults::shared().set("impostazioni-scheda", stored);
        QCOMPARE(Impostazioni::shared().scheda(), tab);
    }

    void windowTabsFollowAndWrite() {
        // Turns any warning, such as a QML binding error, into a failure for the rest of this
        // test.
        QTest::failOnWarning(QRegularExpression(".*"));
        QQmlEngine engine;
        QQmlComponent component(&engine, qmlFile("Impostazioni/ImpostazioniWindow.qml"));
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        // Recognises tabs by their properties: an object without "scelta" gives an invalid value,
        // which reads as false. Returning a list also catches two tabs marked at once, or none.
        const auto chosen = [&] {
            QStringList out;
            for (QObject *tab : window->findChildren<QObject *>())
                if (tab->property("scelta").toBool()) out << tab->property("valore").toString();
            return out;
        };
        QCOMPARE(chosen(), QStringList{"generale"});

        QSignalSpy changed(&Impostazioni::shared(), &Impostazioni::schedaChanged);
        Impostazioni::shared().setScheda("tasti");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(chosen(), QStringList{"tasti"});
        // Setting the tab it already has must not signal again, so the count stays at 1.
        Impostazioni::shared().setScheda("tasti");
        QCOMPARE(changed.count(), 1);

        // Emits the tab's own clicked signal, so this covers the way back, from the window to the
        // stored setting; the lines above cover setting to window.
        for (QObject *tab : window->findChildren<QObject *>())
            if (tab->property("valore").toString() == u"bug") QMetaObject::invokeMethod(tab, "clicked");
        QCOMPARE(Defaults::shared().string("impostazioni-scheda"), std::optional<QString>("bug"));
        QCOMPARE(chosen(), QStringList{"bug"});
    }

    // The recorder swallows every key: Esc stops and keeps the shortcut, a key that is not a
    // combination goes on recording, an accepted one is stored and stops; another tab stops too.
    void recorder() {
        Scorciatoia::shared().ripristina();
        // Recording belongs to this tab: moving to another one stops it, as checked further down.
        Impostazioni::shared().setScheda("tasti");
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The focused text field is the witness: a letter appears in it only when the recorder let
        // the key through.
        component.setData("import QtQuick\nWindow { TextInput { objectName: \"field\"; focus: true; "
                          "width: 100; height: 20 } }",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *field = window->findChild<QQuickItem *>("field");
        press(*window, Qt::Key_A, {}, 38, "a");
        QCOMPARE(field->property("text").toString(), QString("a")); // not recording: keys go through

        RegistraTasti recorder;
        // The recorder takes its keys from this window, so it is given one before recording
        // starts.
        recorder.setFinestra(window);
        recorder.alterna();
        QVERIFY(recorder.registrando());
        QVERIFY(press(*window, Qt::Key_Escape, {}, 9));
        QVERIFY(!recorder.registrando());
        QCOMPARE(Scorciatoia::shared().testo(), QString("Ctrl+Alt+V"));

        recorder.registra();
        // Three presses that are no combination: a bare letter, a letter with Shift alone, and a
        // modifier by itself. Each must leave recording on and the stored shortcut untouched.
        press(*window, Qt::Key_K, {}, codiceK, "k");
        press(*window, Qt::Key_K, Qt::ShiftModifier, codiceK, "K");
        press(*window, Qt::Key_Control, Qt::ControlModifier, 37);
        QVERIFY(recorder.registrando());
        QCOMPARE(field->property("text").toString(), QString("a")); // swallowed
        QCOMPARE(Scorciatoia::shared().testo(), QString("Ctrl+Alt+V"));
        // Ctrl with a letter yields a control character as text: K is the 11th letter, and
        // character 11 is \v. The shortcut must therefore be named from the key and not from the
        // text.
        press(*window, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, codiceK, "\v");
        QVERIFY(!recorder.registrando());
        QCOMPARE(Scorciatoia::shared().testo(), QString("Ctrl+Alt+K"));
        QCOMPARE(Scorciatoia::shared().tasto(), codiceK);
        press(*window, Qt::Key_B, {}, 56, "b");
        QCOMPARE(field->property("text").toString(), QString("ab")); // the filter has gone

        recorder.registra();
        Impostazioni::shared().setScheda("uso");
        QVERIFY(!recorder.registrando());
        // Would be accepted while recording, so an unchanged shortcut shows that the tab change
        // really stopped the recorder.
        press(*window, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier, 33, "p");
        QCOMPARE(Scorciatoia::shared().testo(), QString("Ctrl+Alt+K"));

        recorder.registra();
        // Hiding the window stops recording as well; otherwise it would still be on when the
        // window came back.
        window->hide();
        QVERIFY(!recorder.registrando());
        Scorciatoia::shared().ripristina();
    }

    // Without an X server of its own (offscreen here) the Shortcuts tab says how to bind
    // `lumetto --toggle` in the desktop's settings.
    void noGrabSaysHowToBind() {
        QQmlEngine engine;
        QQmlComponent component(&engine, qmlFile("Impostazioni/ImpostazioniWindow.qml"));
        std::unique_ptr<QObject> window(component.create());
        QVERIFY(window);
        Impostazioni::shared().setScheda("tasti");
        auto *hint = window->findChild<QQuickItem *>("senzaGrab");
        QVERIFY(hint && hint->isVisible());
        // Only the ending is compared, because the command is the part the user must copy exactly.
        QVERIFY(hint->property("text").toString().endsWith("lumetto --toggle"));
        QVERIFY(!window->findChild<QQuickItem *>("occupata")->isVisible());
    }

    void usage() {
        // Has to come before the chat is opened: with no state from the server yet there is no
        // limit to show.
        QCOMPARE(Impostazioni::shared().usoChat(), QString("no limit"));
        QSignalSpy changed(&Impostazioni::shared(), &Impostazioni::usoChanged);
        Chat::shared().open(std::nullopt);
        // The reply arrives through the event loop, so this retries until the figure appears
        // instead of comparing once.
        QTRY_COMPARE(Impostazioni::shared().usoChat(), QString("18 / 30"));
        QVERIFY(!changed.isEmpty());

        QCOMPARE(Impostazioni::shared().usoSchermo(), QString("0"));
        changed.clear();
        Utilizzo::conta("schermo");
        Utilizzo::conta("schermo");
        Utilizzo::conta("lezione");
        // One signal for each count, whichever kind it is, so a window already open keeps up.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(Impostazioni::shared().usoSchermo(), QString("2"));
        QCOMPARE(Impostazioni::shared().usoLezioni(), QString("1"));

        // The figure holds no words, so a change of language must leave it as it is.
        Defaults::shared().set("lingua", "it");
        QCOMPARE(Impostazioni::shared().usoChat(), QString("18 / 30"));
        Defaults::shared().set("lingua", "en");
    }

    // Choosing a language redraws every window in it.
    void languageRedrawsEveryWindow() {
        QQmlEngine engine;
        std::unique_ptr<QQuickWindow> object = apri(engine, "generale");
        QQuickWindow *window = object.get();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->title(), QString("Settings"));
        QQuickWindow blank; // nothing in it reads the language
        blank.show();
        QVERIFY(QTest::qWaitForWindowExposed(&blank));
        // Lets the frames caused by showing the blank window pass first; the spy set up next
        // should see only a frame caused by the language change.
        QTest::qWait(200);
        QSignalSpy frames(&blank, &QQuickWindow::afterRendering);
        // Emits the signal a picker gives when the user chooses an entry; index 1 is Italian, as
        // the stored "it" below confirms.
        QVERIFY(
            QMetaObject::invokeMethod(window->findChild<QObject *>("lingua"), "activated", Q_ARG(int, 1)));
        QCOMPARE(Defaults::shared().string("lingua"), std::optional<QString>("it"));
        QCOMPARE(window->title(), QString("Impostazioni"));
        // Nothing in the blank window depends on the language, so a new frame there means the
        // redraw was asked of each window and not only of those whose text changed.
        QVERIFY(frames.wait(10000));
        Defaults::shared().set("lingua", "en");
    }

    // While a shortcut is recorded its button's longer text takes room from the row's label, which still
    // shows whole, in both languages.
    void recordingKeepsTheLabelWhole_data() {
        QTest::addColumn<QString>("lingua");
        QTest::newRow("English") << "en";
        QTest::newRow("Italian") << "it";
    }
    void recordingKeepsTheLabelWhole() {
        QFETCH(QString, lingua);
        Defaults::shared().set("lingua", lingua);
        QQmlEngine engine;
        std::unique_ptr<QQuickWindow> object = apri(engine, "tasti");
        QQuickWindow *window = object.get();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        auto *riga = window->findChild<QQuickItem *>("rigaScorciatoia");
        auto *tasto = window->findChild<QQuickItem *>("scorciatoia");
        QVERIFY(riga && tasto);
        // The label is found by position, as the row's first child, and value(0) gives null if
        // there is none. The text check below catches a reordered row before the wrong item is
        // measured.
        QQuickItem *etichetta = riga->childItems().value(0);
        QVERIFY(etichetta && etichetta->property("text").toString() == L::openHelper());
        QMetaObject::invokeMethod(tasto, "clicked");
        QCOMPARE(tasto->property("text").toString(), L::pressNew());
        // Item layout is settled in the polish step, so sizes read before it could still be those
        // of the shorter button text.
        QVERIFY(QQuickTest::qWaitForPolish(window));
        // Whole means two things: no text cut off with an ellipsis, and an item tall enough for
        // all its lines if the label wraps.
        QVERIFY(!etichetta->property("truncated").toBool());
        QVERIFY(etichetta->height() >= etichetta->property("contentHeight").toDouble());
        // The button's own coordinates are relative to itself; mapped to the scene, its right edge
        // can be compared with the window's width, so the label has not gained room by pushing the
        // button out.
        const QRectF bottone = tasto->mapRectToScene(QRectF(0, 0, tasto->width(), tasto->height()));
        QVERIFY(bottone.right() <= window->width());
        QMetaObject::invokeMethod(tasto, "clicked");
        Defaults::shared().set("lingua", "en");
    }

    // An open picker's highlighted entry (the current one when it opens, then the one under the
    // pointer) reads: its text against its ground, and its ground stands out from the list's.
    void pickerHighlightReads_data() {
        QTest::addColumn<bool>("scuro");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void pickerHighlightReads() {
        QFETCH(bool, scuro);
        Ink::shared().setScuro(scuro);
        QQmlEngine engine;
        std::unique_ptr<QQuickWindow> object = apri(engine, "generale");
        QQuickWindow *window = object.get();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        auto *picker = window->findChild<QQuickItem *>("aspetto");
        QVERIFY(picker);
        auto *popup = picker->property("popup").value<QObject *>();
        QVERIFY(popup);
        QMetaObject::invokeMethod(popup, "open");
        // "opened" turns true only once the popup is fully open, after any opening transition, so
        // the colours are not read halfway through.
        QTRY_VERIFY(popup->property("opened").toBool());
        auto *lista = popup->property("contentItem").value<QQuickItem *>();
        auto *fondoLista = popup->property("background").value<QQuickItem *>();
        QVERIFY(lista && fondoLista);
        QCOMPARE(picker->property("highlightedIndex").toInt(), picker->property("currentIndex").toInt());
        for (int i = 0; i < 3; ++i) {
            // With the popup open this moves the highlight and not the chosen entry. The first
            // pass skips it to test the state at opening, so the picker must start on entry 0 for
            // the comparison below to hold.
            if (i > 0) QMetaObject::invokeMethod(picker, "incrementCurrentIndex"); // as a key or the pointer
            const int acceso = picker->property("highlightedIndex").toInt();
            QCOMPARE(acceso, i);
            // The one highlighted entry, the delegates standing one under the other.
            QList<QQuickItem *> accese;
            // Delegates are looked for in the visual tree because findChildren() follows QObject
            // parents, which they lack.
            for (QQuickItem *v : discendenti(lista))
                if (v->property("highlighted").toBool()) accese << v;
            QCOMPARE(accese.size(), 1);
            QQuickItem *voce = accese.first();
            // Checks that the lit delegate is the one at the highlighted index: with rows of equal
            // height, a delegate at y = 56 and 28 high is row 2.
            QCOMPARE(qRound(voce->y() / voce->height()), acceso);
            auto *testo = voce->property("contentItem").value<QQuickItem *>();
            auto *fondo = voce->property("background").value<QQuickItem *>();
            // A hidden background would still report a colour, so it must be visible for the
            // contrast to mean anything.
            QVERIFY(testo && fondo && fondo->isVisible());
            const QColor inchiostro = testo->property("color").value<QColor>();
            const QColor terra = fondo->property("color").value<QColor>();
            const QColor terraLista = fondoLista->property("color").value<QColor>();
            // Text needs the stricter ratio because it has to be read; the entry's ground,
            // compared below with the list's, only has to be told apart from it.
            QVERIFY2(ViewTest::contrasto(inchiostro, terra) >= 4.5,
                     qPrintable(QStringLiteral("%1 on %2: %3")
                                    .arg(inchiostro.name(), terra.name())
                                    .arg(ViewTest::contrasto(inchiostro, terra))));
            QVERIFY2(ViewTest::contrasto(terra, terraLista) >= 1.15,
                     qPrintable(QStringLiteral("%1 on the list's %2").arg(terra.name(), terraLista.name())));
        }
        Ink::shared().setScuro(false);
    }
};

// These tests open windows and send key events, which need a GUI application object; a guiless
// main would not provide one.
QTEST_MAIN(TstImpostazioni)
#include "tst_impostazioni.moc"
