#pragma once
// The file picker that Qt Quick draws itself, where the desktop offers no picker of its own, reads our
// window palette in two places where it cannot: its selected file is white text on the accent blended
// into a pale ground (unreadable in light appearance), and its path bar lies on a fixed white ground under
// the window's text colour (unreadable in dark appearance). `SceltaFile.leggibile: true` on a FileDialog
// gives its picker, each time it shows and when the appearance flips, the highlight every list of the app
// uses and a path bar on the ground of a field. A picker of the platform's own is left as it is.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class SceltaFile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("attached: SceltaFile.leggibile on a FileDialog")
    QML_ATTACHED(SceltaFile)

    Q_PROPERTY(bool leggibile READ leggibile WRITE setLeggibile NOTIFY leggibileChanged)

public:
    explicit SceltaFile(QObject *dialog);
    static SceltaFile *qmlAttachedProperties(QObject *dialog) { return new SceltaFile(dialog); }

    bool leggibile() const { return m_leggibile; }
    void setLeggibile(bool leggibile);

    // The popup Qt Quick drew for `dialog`, while it is shown; null for a platform picker.
    static QObject *finestra(QObject *dialog);

signals:
    void leggibileChanged();

private:
    Q_SLOT void colora();

    QPointer<QObject> m_dialog;
    bool m_leggibile = false;
};
