#pragma once
// Helpers for tests that use the web engine: a test main that does the app's web set-up before the
// application object exists, and a warning filter that lets only the engine's harmless start-up notes
// through.
#include "Buddy/BuddyScheme.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#define LUMETTO_WEB_TEST_MAIN(TestClass)                                                                     \
    int main(int argc, char **argv) {                                                                        \
        BuddyScheme::registerScheme();                                                                       \
        QGuiApplication app(argc, argv);                                                                     \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }

// Any warning fails the test, except the web engine's harmless start-up notes.
inline void failOnUnexpectedWarnings() {
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("^(?!.*(is neither a QObject, nor default- and copy-constructible"
                                          "|No suitable graphics backend found"
                                          "|WebEngineContext used before QtWebEngineCore::initialize)).*$"),
                           QRegularExpression::DotMatchesEverythingOption));
}
