#pragma once
// What the floating panel decides: the input text and whether it may be sent, where a text goes (the
// routing of the screen helper, else the chat), the thread since the last opening, the chips under it,
// the typing dots, the human check, the placeholder and the close button's tooltip. Pannello.qml draws it.
//
// No typed text is lost: the field and the send button refuse under the same conditions, the field is
// emptied only once its text was taken (a step started, or a message handed to the chat), a chip never
// touches it, and a chat send that fails puts the text back into an empty field and shows its notice here.
#include "Pannello/Cronologia.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class Chat;
class Schermo;

class Pannello : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString testo READ testo WRITE setTesto NOTIFY testoChanged)
    Q_PROPERTY(Cronologia *voci READ voci CONSTANT)
    // The field and the send button take text: no step running, no text being routed, messages left.
    Q_PROPERTY(bool attivo READ attivo NOTIFY changed)
    Q_PROPERTY(bool smisto READ smisto NOTIFY changed)
    Q_PROPERTY(bool threadVisibile READ threadVisibile NOTIFY changed)
    Q_PROPERTY(bool puntini READ puntini NOTIFY changed)
    // The quick replies of the assistant's question, when it is the last entry.
    Q_PROPERTY(QStringList domande READ domande NOTIFY changed)
    // The session chips ("done", "can't find it", "new") under the helper's last bubble, and whether they
    // take clicks.
    Q_PROPERTY(bool chipSessione READ chipSessione NOTIFY changed)
    Q_PROPERTY(bool chipSessioneAttivi READ chipSessioneAttivi NOTIFY changed)
    Q_PROPERTY(bool umano READ umano NOTIFY changed)
    Q_PROPERTY(QString server READ server CONSTANT)
    Q_PROPERTY(QString suggerimento READ suggerimento NOTIFY changed)
    Q_PROPERTY(qint64 apertoDa READ apertoDa NOTIFY apertoDaChanged)
    // The thread's greatest height: half the primary screen's visible height, 400 without a screen.
    Q_PROPERTY(double alto READ alto CONSTANT)

public:
    explicit Pannello(QObject *parent = nullptr); // on the shared sessions
    Pannello(Chat &chat, Schermo &schermo, std::function<qint64()> adesso, QObject *parent = nullptr);

    const QString &testo() const { return m_testo; }
    void setTesto(const QString &t);
    Cronologia *voci() { return &m_voci; }
    bool attivo() const;
    bool smisto() const;
    bool threadVisibile() const;
    bool puntini() const;
    QStringList domande() const;
    bool chipSessione() const;
    bool chipSessioneAttivi() const;
    bool umano() const;
    QString server() const;
    QString suggerimento() const;
    qint64 apertoDa() const;
    double alto() const { return m_alto; }

    // Return in the field and the send button: routes the field's text.
    Q_INVOKABLE void startManda();
    // A question's chip: routes its text; the field stays as it is.
    Q_INVOKABLE void scegli(const QString &testo);
    // The session chips.
    Q_INVOKABLE void fatto();
    Q_INVOKABLE void nonLoTrovo();
    Q_INVOKABLE void nuova();
    Q_INVOKABLE void chiudi();
    Q_INVOKABLE void humanDone(const QVariant &token);

    // Routes a text; `dalCampo`: it is the field's text, emptied once taken. Finishes when the text has
    // been stepped, refused or sent to the chat.
    QCoro::Task<> manda(QString testo, bool dalCampo);

signals:
    void testoChanged();
    void changed();
    // Every opening: the view focuses the field.
    void apertoDaChanged();

private:
    Chat &m_chat;
    Schermo &m_schermo;
    Cronologia m_voci;
    QString m_testo;
    double m_alto = 400;
};
