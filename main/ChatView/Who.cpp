#include "ChatView/Who.h"

#include <QQmlEngine>

namespace {
const QString facePath = QStringLiteral(":/lumetto.png");
}

Who *Who::create(QQmlEngine *, QJSEngine *) {
    static Who *instance = new Who;
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

const QImage &Who::face() {
    static const QImage image(facePath);
    return image;
}

QUrl Who::faceUrl() { return face().isNull() ? QUrl() : QUrl(QStringLiteral("qrc") + facePath); }
