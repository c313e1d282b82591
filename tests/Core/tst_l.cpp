// The text table: the language choice, the texts built around a number or a title, the notice, state and
// starter tables, and the QML singleton's change signal.
#include "Core/Defaults.h"
#include "Core/L.h"

#include <QCborMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

namespace {

// Key of the stored language choice. Tests write and remove it in the process-wide Defaults, and
// both L and Lingua answer from it, so a value left by one test would reach the next if init() did
// not clear it.
const QString lingua = QStringLiteral("lingua");

// Stores an explicit choice, so the system language has no say in the tests that call this. The
// value stays until the next init().
void useLanguage(bool italian) { Defaults::shared().set(lingua, italian ? "it" : "en"); }

using Table = QHash<QString, QString>;

} // namespace

// Qt Test calls init() before each test function and again before each data row, so every row
// starts from the same state.
class TstL : public QObject {
    Q_OBJECT
private slots:
    // With no setting stored the language follows the system, and pinning that to "en" makes the
    // start English on a machine of any language. The tests that never call useLanguage() count on
    // it.
    void init() {
        Defaults::shared().remove(lingua);
        L::setSystemLanguage(QStringLiteral("en"));
    }
    void cleanupTestCase() { L::setSystemLanguage(std::nullopt); }

    // "auto" (or no setting) follows the system language; otherwise only the exact value "it" is Italian.
    void languageChoice_data() {
        // The column is an optional because an absent setting and an empty one give different
        // results: on an Italian system the first is Italian, the second is not.
        QTest::addColumn<std::optional<QString>>("setting");
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("italian");
        const std::optional<QString> absent;
        const QStringList systems{"it", "en", ""};
        // Seven settings on three systems give 21 rows.
        for (const std::optional<QString> &setting :
             {absent, std::optional<QString>("auto"), std::optional<QString>("it"),
              std::optional<QString>("en"), std::optional<QString>("IT"), std::optional<QString>("italiano"),
              std::optional<QString>("")}) {
            for (const QString &system : systems) {
                // An empty optional is unequal to any text, so comparing an absent setting is well
                // defined. On system "it", "auto" gives true, while "IT" and "italiano" give
                // false: the match is exact, case included, and any other stored text stops the
                // system from being asked.
                const bool italian =
                    setting == u"it" || ((!setting || setting == u"auto") && system == u"it");
                // Quotes go around a stored value but not around the word absent, so the rows for
                // an empty setting and for no setting stay distinct in the test log.
                const QString name = (setting ? '"' + *setting + '"' : QStringLiteral("absent")) +
                                     " on system \"" + system + '"';
                QTest::newRow(qPrintable(name)) << setting << system << italian;
            }
        }
    }
    void languageChoice() {
        QFETCH(std::optional<QString>, setting);
        QFETCH(QString, system);
        QFETCH(bool, italian);
        // Nothing is written for an absent setting: init() has already removed the key, and
        // storing an empty text instead would test another case.
        if (setting) Defaults::shared().set(lingua, *setting);
        L::setSystemLanguage(system);
        QCOMPARE(L::it(), italian);
        QCOMPARE(Lingua::shared().it(), italian);
        QCOMPARE(L::s("en", "it"), italian ? "it" : "en");
        QCOMPARE(L::message(), italian ? "Scrivi a Lumetto" : "Message Lumetto");
        QCOMPARE(L::offline(), italian ? "Non riesco a raggiungere Lumetto. Controlla la connessione."
                                       : "Can't reach Lumetto. Check your connection.");
    }

    // Every text the views read switches with the language, except the fixed ones (names, marks, words
    // that are not translated), which read the same in both: none is wired to one language only.
    void everyViewTextSwitches() {
// LUMETTO_FIXED_TEXTS applies the macro it is given to each of its entries. This one keeps the
// name as a string and drops the text; the comma after the last entry is allowed in an initializer
// list.
#define FIXED_NAME(name, text) QStringLiteral(#name),
        const QStringList fixed{LUMETTO_FIXED_TEXTS(FIXED_NAME)};
#undef FIXED_NAME
        Testi texts;
        const QMetaObject &meta = Testi::staticMetaObject;
        QStringList switching, same;
        // Starting at propertyOffset() skips inherited properties such as QObject's objectName,
        // which is not one of the texts.
        for (int p = meta.propertyOffset(); p < meta.propertyCount(); ++p) {
            const QMetaProperty property = meta.property(p);
            // A bool converts to "true" or "false", so without this line a flag would be sorted
            // among the texts and upset the list or the count below.
            if (property.typeId() == QMetaType::Bool) continue;
            useLanguage(false);
            // The same object is read under both languages. A getter that kept its first answer
            // would return equal values and land in `same`.
            const QVariant en = property.read(&texts);
            useLanguage(true);
            const QVariant it = property.read(&texts);
            // A property may hold one text or a list of them. A list of several entries has no
            // single string form and converts to an empty one, so the list form is tried too.
            QVERIFY2(!en.toString().isEmpty() || !en.toStringList().isEmpty(), property.name());
            (en == it ? same : switching).append(property.name());
        }
        // Order counts as well as content: `same` follows the declaration order of the properties,
        // `fixed` the order of the macro's entries. A text left untranslated by mistake would turn
        // up in `same` and fail here.
        QCOMPARE(same, fixed);
        // Counts properties, so a list of texts counts once. Adding or removing a translated
        // property means changing this total and its breakdown together.
        QCOMPARE(switching.size(),
                 169); // 29 chat texts, 52 of the shell and the starters, 13 of the screen helper,
                       // 10 of the update, 15 of the lessons, 29 of the notebook and study sidebar, 8 of
                       // attachments, 13 of the study tab (its New buttons use the sidebar's menu texts)
    }

    // Texts of the shell that views used to write in place, as they stand.
    void shellTexts() {
        useLanguage(false);
        // The same word is expected under Italian below: this text does not switch.
        QCOMPARE(L::hide(), "nascondi");
        QCOMPARE(L::settings(), "Settings");
        QCOMPARE(L::unavailableWhy(),
                 "Aulario is still in alpha and its server is off. The chat and the screen "
                 "helper work as usual.");
        useLanguage(true);
        QCOMPARE(L::hide(), "nascondi");
        QCOMPARE(L::settings(), "Impostazioni");
        QCOMPARE(L::unavailableWhy(),
                 "L'Aulario è ancora in alpha e il suo server è spento. La chat e l'aiuto "
                 "sullo schermo funzionano come sempre.");
        QCOMPARE(L::reportBug(), "Segnala un bug…");
    }

    // Zero has a sentence of its own, numbers above one take the plural and all the others the
    // singular, so -5 gives "-5 message". The qint64 casts are needed because a row's values must
    // have exactly the type of their column.
    void left_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<bool>("italian");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 en") << qint64(0) << false << "No messages left today";
        QTest::newRow("0 it") << qint64(0) << true << "Messaggi finiti per oggi";
        QTest::newRow("1 en") << qint64(1) << false << "1 message left today";
        QTest::newRow("1 it") << qint64(1) << true << "1 messaggio rimasto oggi";
        QTest::newRow("2 en") << qint64(2) << false << "2 messages left today";
        QTest::newRow("2 it") << qint64(2) << true << "2 messaggi rimasti oggi";
        QTest::newRow("-1 en") << qint64(-1) << false << "-1 message left today";
        QTest::newRow("-1 it") << qint64(-1) << true << "-1 messaggio rimasto oggi";
        QTest::newRow("-5 en") << qint64(-5) << false << "-5 message left today";
        QTest::newRow("-5 it") << qint64(-5) << true << "-5 messaggio rimasto oggi";
        QTest::newRow("no grouping en") << qint64(1234567) << false << "1234567 messages left today";
        QTest::newRow("no grouping it") << qint64(1234567) << true << "1234567 messaggi rimasti oggi";
    }
    void left() {
        QFETCH(qint64, n);
        QFETCH(bool, italian);
        QFETCH(QString, expected);
        useLanguage(italian);
        QCOMPARE(L::left(n), expected);
        QCOMPARE(Lingua::shared().left(n), expected);
    }

    void limit_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<bool>("italian");
        QTest::addColumn<QString>("expected");
        QTest::newRow("10 en")
            << qint64(10) << false
            << "That's it for today: 10 messages a day in the beta. Lumetto will be here tomorrow.";
        QTest::newRow("10 it")
            << qint64(10) << true
            << "Per oggi basta: nella beta sono 10 messaggi al giorno. Lumetto ti aspetta domani.";
        // The number goes in as bare digits, 12000 and not 12,000.
        QTest::newRow("no grouping")
            << qint64(12000) << false
            << "That's it for today: 12000 messages a day in the beta. Lumetto will be here "
               "tomorrow.";
    }
    void limit() {
        QFETCH(qint64, n);
        QFETCH(bool, italian);
        QFETCH(QString, expected);
        useLanguage(italian);
        QCOMPARE(L::limit(n), expected);
    }

    // The title goes in as it is: quotes and backslashes are not escaped.
    void deepHello_data() {
        // Once the C++ escapes are resolved, the title is: the "big" \bang. It lands between the
        // sentence's own quotes, so the expected text has quotes within quotes.
        QTest::addColumn<bool>("italian");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en")
            << false << "let's dig into \"the \"big\" \\bang\". what do you want to understand better?";
        QTest::newRow("it") << true << "approfondiamo \"the \"big\" \\bang\". cosa vuoi capire meglio?";
    }
    void deepHello() {
        QFETCH(bool, italian);
        QFETCH(QString, expected);
        useLanguage(italian);
        QCOMPARE(L::deepHello("the \"big\" \\bang"), expected);
    }

    void tables_data() {
        // The expected tables are complete, not samples: tables() compares them whole, so an extra
        // key in L fails just as a missing one does.
        QTest::addColumn<bool>("italian");
        QTest::addColumn<Table>("notice");
        QTest::addColumn<Table>("state");
        QTest::addColumn<QStringList>("starters");
        QTest::newRow("en")
            << false
            << Table{{"tired",
                      "Too many people chatting with Lumetto today and he's out of energy. Come back "
                      "tomorrow to keep going."},
                     {"slow", "One message at a time: give Lumetto a moment."},
                     {"robot", "Quick check to make sure you're human \u2014 try again."},
                     {"offline", "Can't reach Lumetto. Check your connection."}}
            << Table{{"pensa", "thinking"},    {"ripianifica", "thinking"}, {"scrive", "typing"},
                     {"ascolta", "listening"}, {"registra", "recording"},   {"cerca", "searching the web"}}
            << QStringList{"what can you do?", "help me decide something", "just chatting"};
        QTest::newRow("it")
            << true
            << Table{{"tired",
                      "Oggi troppe persone hanno scritto a Lumetto e ha finito le energie. Torna domani "
                      "per continuare."},
                     {"slow", "Un messaggio alla volta: lascia respirare Lumetto."},
                     {"robot", "Controllo veloce per capire che sei umano \u2014 riprova."},
                     {"offline", "Non riesco a raggiungere Lumetto. Controlla la connessione."}}
            << Table{{"pensa", "ci pensa"},     {"ripianifica", "ci pensa"}, {"scrive", "sta scrivendo"},
                     {"ascolta", "ti ascolta"}, {"registra", "registra"},    {"cerca", "cerca sul web"}}
            << QStringList{"cosa sai fare?", "aiutami a decidere una cosa", "due chiacchiere"};
    }
    void tables() {
        QFETCH(bool, italian);
        // The alias Table is needed here: QFETCH is a macro, and the comma in QHash<QString,
        // QString> would split its argument in two.
        QFETCH(Table, notice);
        QFETCH(Table, state);
        QFETCH(QStringList, starters);
        useLanguage(italian);
        QCOMPARE(L::notice(), notice);
        QCOMPARE(L::state(), state);
        QCOMPARE(L::starters(), starters);
        // Constant tables: every read hands out the same one.
        QCOMPARE(&L::notice(), &L::notice());
        QCOMPARE(&L::state(), &L::state());
        // The send builds the limit text itself, and "idle" shows no activity.
        QVERIFY(!L::notice().contains("limit"));
        QVERIFY(!L::state().contains("idle"));
        // The offline text can be had in two ways, from the table and from its own function, and
        // they must not drift apart.
        QCOMPARE(L::notice().value("offline"), L::offline());
        // A code as the stream brings it, read where it lies in the parsed event.
        const QCborMap event = QCborMap::fromJsonObject(
            QJsonDocument::fromJson(R"({"a":"tired","b":"slow","c":"robot","d":"offline","e":"limit",)"
                                    R"("f":"SLOW","g":5,"h":null,"i":["slow"]})")
                .object());
        // For a known code the overload that takes a CBOR value returns a pointer to the text, and
        // null for anything else.
        for (const QString &key : {"a", "b", "c", "d"}) {
            const QString code = event.value(key).toString();
            const QString *text = L::notice(event.value(key));
            QVERIFY(text);
            QCOMPARE(*text, notice.value(code));
        }
        // Each key fails for its own reason: "limit" is not in the table, "SLOW" differs in case,
        // then come a number, a null and an array, and "missing" yields an undefined value.
        for (const QString &key : {"e", "f", "g", "h", "i", "missing"})
            QCOMPARE(L::notice(event.value(key)), nullptr);
        QVERIFY(L::notice().value("robot").contains(QStringLiteral(" \u2014 ")));
        // Lingua answers an unknown code with an empty string, where the overload above gives a
        // null pointer.
        QCOMPARE(Lingua::shared().notice("limit"), QString());
        QCOMPARE(Lingua::shared().state("idle"), QString());
        QCOMPARE(Lingua::shared().starters(), starters);
    }

    // Views redraw on changed(): it fires for each real change of "lingua" and for nothing else.
    void changedFollowsTheSetting() {
        // The spy starts after init() has reset the setting, so that reset is not counted. The
        // counts below are running totals.
        QSignalSpy spy(&Lingua::shared(), &Lingua::changed);
        Defaults &d = Defaults::shared();
        d.set(lingua, "it");
        QCOMPARE(spy.count(), 1);
        d.set(lingua, "it");
        QCOMPARE(spy.count(), 1);
        d.set(lingua, "en");
        QCOMPARE(spy.count(), 2);
        d.set("aspetto", "scuro");
        QCOMPARE(spy.count(), 2);
        // The language stays English here, since the system is "en" too, yet the signal fires: it
        // follows the stored value, not the resulting language.
        d.remove(lingua);
        QCOMPARE(spy.count(), 3);
        d.remove(lingua);
        QCOMPARE(spy.count(), 3);
        // With no setting stored, the system language decides, so changing it is announced as
        // well.
        L::setSystemLanguage(QStringLiteral("it"));
        QCOMPARE(spy.count(), 4);
    }

    // The QML singleton is the shared object, and bindings to it follow the setting.
    void qmlBindingsFollowTheSetting() {
        // A failing binding only prints a warning and leaves the property at its default. For `it`
        // that default is false, just what the first check expects, so the warning itself has to
        // fail the test.
        QTest::failOnWarning(QRegularExpression(".*"));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Lumetto\n"
                          "QtObject { property bool it: L.it; property string message: L.message;"
                          " property string left: L.left(3); property var starters: L.starters }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        // Compares addresses: an engine with an instance of its own could give the right texts at
        // first and still miss the changes made through the shared one.
        QCOMPARE(engine.singletonInstance<Lingua *>(qmlTypeId("Lumetto", 1, 0, "Lingua")), &Lingua::shared());

        QCOMPARE(root->property("it").toBool(), false);
        QCOMPARE(root->property("message").toString(), "Message Lumetto");
        // The properties are read straight after the call, with no event loop in between, so the
        // bindings must be updated before set() returns.
        Defaults::shared().set(lingua, "it");
        QCOMPARE(root->property("it").toBool(), true);
        QCOMPARE(root->property("message").toString(), "Scrivi a Lumetto");
        QCOMPARE(root->property("starters").toStringList().value(0), "cosa sai fare?");
        // "auto" hands the choice back to the system, still "en" from init(). The next step
        // changes only the system language, which reaches the bindings because no explicit choice
        // stands in its way.
        Defaults::shared().set(lingua, "auto");
        QCOMPARE(root->property("message").toString(), "Message Lumetto");
        L::setSystemLanguage(QStringLiteral("it"));
        QCOMPARE(root->property("message").toString(), "Scrivi a Lumetto");

        // A binding that calls one of L's functions follows the language too.
        QCOMPARE(root->property("left").toString(), "3 messaggi rimasti oggi");
    }
};

// The generated main() creates the application object before the test object, as the QML engine
// needs one to exist.
QTEST_MAIN(TstL)
#include "tst_l.moc"
