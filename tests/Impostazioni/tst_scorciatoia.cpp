// The global shortcut under a real X server, driven from outside with xdotool: the stored combination
// fires the action with and without the lock keys, a new combination replaces the old one, a reset
// brings Ctrl+Alt+V back, and a combination another client holds is reported. Then what `cambia`
// accepts and stores, and what it reads back from stored values.
#include "Core/Defaults.h"
#include "Impostazioni/Scorciatoia.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>

namespace {

// Types keys into the X server as a user would (xdotool goes through XTest).
void premi(const QString &keys) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    QVERIFY2(xdotool.waitForFinished(30000), "xdotool did not finish");
    QCOMPARE(xdotool.exitCode(), 0);
}

// Key codes under Xvfb's evdev map.
constexpr std::uint32_t codiceK = 45, codiceP = 33, codiceB = 56;

} // namespace

class TstScorciatoia : public QObject {
    Q_OBJECT

    int fired = 0;

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X server");
        Scorciatoia::shared().registra([this] { ++fired; });
    }
    void init() {
        Scorciatoia::shared().ripristina();
        fired = 0;
    }

    void defaultFires_data() {
        QTest::addColumn<QString>("lock");
        QTest::newRow("no lock") << QString();
        QTest::newRow("Caps Lock") << "Caps_Lock";
        QTest::newRow("Num Lock") << "Num_Lock";
    }
    void defaultFires() {
        QFETCH(QString, lock);
        QCOMPARE(Scorciatoia::shared().testo(), QString("Ctrl+Alt+V"));
        QCOMPARE(Scorciatoia::shared().tasto(), 55u);
        QCOMPARE(Scorciatoia::shared().mod(), 0x1800u);
        QVERIFY(!Scorciatoia::shared().occupata());
        if (!lock.isEmpty()) premi(lock);
        premi("ctrl+alt+v");
        QTRY_COMPARE_WITH_TIMEOUT(fired, 1, 15000);
        if (!lock.isEmpty()) premi(lock); // the lock off again
    }

    // Keys go to the server in order, so once the later combination has fired the earlier one has been
    // delivered too: whatever it did is counted by then.
    void cambiaReplacesTheCombination() {
        QVERIFY(Scorciatoia::shared().cambia(codiceB, Qt::ControlModifier | Qt::ShiftModifier, "b"));
        QCOMPARE(Scorciatoia::shared().testo(), QString("Ctrl+Shift+B"));
        premi("ctrl+alt+v");
        premi("ctrl+v");
        premi("ctrl+shift+b");
        QTRY_COMPARE_WITH_TIMEOUT(fired, 1, 15000);
        premi("ctrl+shift+b");
        QTRY_COMPARE_WITH_TIMEOUT(fired, 2, 15000);

        Scorciatoia::shared().ripristina();
        for (const char *key : {"tasto", "tastoMod", "tastoLettera"})
            QVERIFY(!Defaults::shared().value(key).isValid());
        QCOMPARE(Scorciatoia::shared().testo(), QString("Ctrl+Alt+V"));
        premi("ctrl+shift+b");
        premi("ctrl+alt+v");
        QTRY_COMPARE_WITH_TIMEOUT(fired, 3, 15000);
        QTest::qWait(0);
        QCOMPARE(fired, 3);
    }

    void registraTwiceReplacesTheAction() {
        int other = 0;
        Scorciatoia::shared().registra([&] { ++other; });
        premi("ctrl+alt+v");
        QTRY_COMPARE_WITH_TIMEOUT(other, 1, 15000);
        QCOMPARE(fired, 0); // one handler: the old action is gone, not run twice
        Scorciatoia::shared().registra([this] { ++fired; });
        premi("ctrl+alt+v");
        QTRY_COMPARE_WITH_TIMEOUT(fired, 1, 15000);
        QCOMPARE(other, 1);
    }

    // Another X client holds Ctrl+Alt+K: the change is stored as chosen and reported, and takes effect
    // once the combination is free.
    void heldByAnotherClientIsReported() {
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        const uint16_t mods = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        QVERIFY(!xcb_request_check(other, xcb_grab_key_checked(other, 1, root, mods, codiceK,
                                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        QSignalSpy stato(&Scorciatoia::shared(), &Scorciatoia::statoChanged);
        QVERIFY(Scorciatoia::shared().cambia(codiceK, Qt::ControlModifier | Qt::AltModifier, "k"));
        QVERIFY(Scorciatoia::shared().occupata());
        QCOMPARE(stato.count(), 1);
        QCOMPARE(Scorciatoia::shared().testo(), QString("Ctrl+Alt+K"));
        QCOMPARE(Defaults::shared().integer("tasto"), std::optional<qint64>(codiceK));

        xcb_disconnect(other);
        // The server lets the other client's grab go when it has read the closed connection, which may
        // come after our next grab.
        QTRY_VERIFY_WITH_TIMEOUT((Scorciatoia::shared().applica(), !Scorciatoia::shared().occupata()), 15000);
        premi("ctrl+alt+k");
        QTRY_COMPARE_WITH_TIMEOUT(fired, 1, 15000);
    }

    // Under XWayland a grab only sees keys while an X window has the focus: the settings then say how to
    // bind `lumetto --toggle` instead.
    void senzaGrab() {
        QVERIFY(!Scorciatoia::shared().senzaGrab());
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        QVERIFY(Scorciatoia::shared().senzaGrab());
        qunsetenv("WAYLAND_DISPLAY");
    }

    void cambia_data() {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::uint32_t>("code");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<std::uint32_t>("mask");
        using M = Qt::KeyboardModifier;
        QTest::newRow("no modifier") << Qt::KeyboardModifiers() << "k" << codiceK << false << "Ctrl+Alt+V"
                                     << 0x1800u;
        QTest::newRow("Shift alone") << Qt::KeyboardModifiers(M::ShiftModifier) << "K" << codiceK << false
                                     << "Ctrl+Alt+V" << 0x1800u;
        QTest::newRow("Alt+P") << Qt::KeyboardModifiers(M::AltModifier) << "p" << codiceP << true << "Alt+P"
                               << 0x800u;
        QTest::newRow("Shift+Super+K")
            << (M::ShiftModifier | M::MetaModifier) << "k" << codiceK << true << "Shift+Super+K" << 0x300u;
        QTest::newRow("Ctrl+Alt+Super+P") << (M::ControlModifier | M::AltModifier | M::MetaModifier) << "p"
                                          << codiceP << true << "Ctrl+Alt+Super+P" << 0x1900u;
        QTest::newRow("keypad and group dropped")
            << (M::ControlModifier | M::KeypadModifier | M::GroupSwitchModifier) << "5" << 84u << true
            << "Ctrl+5" << 0x1000u;
        QTest::newRow("multi-character text whole")
            << Qt::KeyboardModifiers(M::ControlModifier) << "ß" << codiceK << true << "Ctrl+SS" << 0x1000u;
        QTest::newRow("F5") << Qt::KeyboardModifiers(M::ControlModifier) << "F5" << 71u << true << "Ctrl+F5"
                            << 0x1000u;
        QTest::newRow("empty text") << Qt::KeyboardModifiers(M::ControlModifier) << "" << codiceK << false
                                    << "Ctrl+Alt+V" << 0x1800u;
        QTest::newRow("no key code") << Qt::KeyboardModifiers(M::ControlModifier) << "k" << 0u << false
                                     << "Ctrl+Alt+V" << 0x1800u;
    }
    void cambia() {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        QFETCH(std::uint32_t, code);
        QFETCH(bool, stored);
        QFETCH(QString, testo);
        QFETCH(std::uint32_t, mask);
        QSignalSpy changed(&Scorciatoia::shared(), &Scorciatoia::changed);
        QCOMPARE(Scorciatoia::shared().cambia(code, modifiers, text), stored);
        QCOMPARE(Scorciatoia::shared().testo(), testo);
        QCOMPARE(Scorciatoia::shared().mod(), mask);
        QCOMPARE(Defaults::shared().value("tastoMod").isValid(), stored);
        QCOMPARE(changed.isEmpty(), !stored);
        if (stored) QCOMPARE(Scorciatoia::shared().tasto(), code);
    }

    // From a key event as the recorder gets it: Caps Lock is in the event's native state, never in the
    // stored mask; a modifier key on its own is not a combination.
    void fromKeyEvents() {
        const quint32 lock = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        QKeyEvent capsOn(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, codiceK, 0x6b,
                         lock, "\v");
        QCOMPARE(Scorciatoia::testoDi(capsOn), QString("K"));
        QVERIFY(Scorciatoia::shared().cambia(capsOn));
        QCOMPARE(Scorciatoia::shared().mod(), 0x1800u);
        QCOMPARE(Scorciatoia::shared().testo(), QString("Ctrl+Alt+K"));

        QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier, 64, 0, 0);
        QVERIFY(!Scorciatoia::shared().cambia(altDown));
        QCOMPARE(Scorciatoia::shared().testo(), QString("Ctrl+Alt+K"));
    }

    void wrongStoredValuesFallBack_data() {
        QTest::addColumn<QVariant>("tasto");
        QTest::addColumn<QVariant>("mod");
        QTest::addColumn<QVariant>("lettera");
        QTest::newRow("texts") << QVariant("abc") << QVariant("x") << QVariant(7);
        QTest::newRow("out of range") << QVariant(qint64(4294967296)) << QVariant(-1) << QVariant(true);
        QTest::newRow("unknown bits")
            << QVariant(3) << QVariant(0x2000 | 0x800) << QVariant(QStringList{"K"});
    }
    void wrongStoredValuesFallBack() {
        QFETCH(QVariant, tasto);
        QFETCH(QVariant, mod);
        QFETCH(QVariant, lettera);
        Defaults::shared().set("tasto", tasto);
        Defaults::shared().set("tastoMod", mod);
        Defaults::shared().set("tastoLettera", lettera);
        QCOMPARE(Scorciatoia::shared().tasto(), 55u);
        QCOMPARE(Scorciatoia::shared().mod(), 0x1800u);
        QCOMPARE(Scorciatoia::shared().testo(), QString("Ctrl+Alt+V"));
        Scorciatoia::shared().applica();
        premi("ctrl+alt+v");
        QTRY_COMPARE_WITH_TIMEOUT(fired, 1, 15000);
    }
};

QTEST_MAIN(TstScorciatoia)
#include "tst_scorciatoia.moc"
