#pragma once
// Helpers for the mascot's web tests: a window showing a BuddyView, scripts run in the mascot's web view, and
// the page's console messages.
#include "Buddy/Buddy.h"
#include "WebTest.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// A window of the given size holding one BuddyView that fills it.
inline std::unique_ptr<QQuickWindow> showBuddyWindow(QQmlEngine &engine, int width = 320, int height = 240) {
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\nimport Lumetto\n"
                                     "Window { width: %1; height: %2; visible: true\n"
                                     "  BuddyView { objectName: \"buddy\"; anchors.fill: parent } }\n")
                          .arg(width)
                          .arg(height)
                          .toUtf8(),
                      QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) qWarning("%s", qPrintable(component.errorString()));
    return window;
}

// Runs a script in the mascot's web view and waits for its result (invalid when none arrives).
inline QVariant runScript(const QString &code) { return runScript(Buddy::shared().web(), code); }

// Records the console messages of the mascot's web view (uncaught script errors arrive there too).
class ConsoleLog {
public:
    ConsoleLog() : m_spy(Buddy::shared().web(), signal()) {}
    // Messages at warning level and above, with their source and line.
    QStringList problems() const {
        QStringList out;
        for (const QList<QVariant> &message : m_spy)
            if (message.at(0).toInt() >= 1)
                out << QStringLiteral("%1:%2: %3")
                           .arg(message.at(3).toString(), message.at(2).toString(), message.at(1).toString());
        return out;
    }
    void clear() { m_spy.clear(); }

private:
    static QMetaMethod signal() {
        const QMetaObject *meta = Buddy::shared().web()->metaObject();
        for (int i = 0; i < meta->methodCount(); ++i)
            if (meta->method(i).name() == "javaScriptConsoleMessage") return meta->method(i);
        return {};
    }
    QSignalSpy m_spy;
};
