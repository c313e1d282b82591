#pragma once
// Where the QML files of the module lie: under the import path every engine searches, so that
// `import Lumetto` finds the QML types of every unit folder with no engine set-up.
#include <QString>
#include <QUrl>

inline QUrl qmlFile(const QString &pathInModule) {
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Lumetto/") + pathInModule);
}
