#pragma once
// The floating panel's thread: the chat's messages, the screen helper's bubbles and the panel's own
// notices that arrived since the panel last opened, the last 40, oldest first. Every entry carries the
// local time it arrived here, so the filter and the order never compare the server's clock with ours;
// at equal times chat messages come first.
#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class Chat;
class Schermo;

class Cronologia : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The panel makes its thread")

    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum class Tipo { Chat, Schermo, Avviso };
    struct Voce {
        QString id;        // "c" + the message's time (+ "l" for a local echo), a bubble's UUID, "a" + n
        qint64 arrivo = 0; // local arrival time, ms since 1970
        Tipo tipo = Tipo::Chat;
        bool mia = false;
        QString testo;
        QStringList risposte; // a chat question's quick replies
        bool domanda = false; // a chat message of kind "question"
        bool operator==(const Voce &) const = default;
    };
    enum Role { IdRole = Qt::UserRole + 1, TestoRole, MiaRole, OcchioRole, AvvisoRole };

    static constexpr int massimo = 40;

    // `adesso` is the clock that stamps arrivals (tests freeze it).
    Cronologia(Chat &chat, Schermo &schermo, std::function<qint64()> adesso, QObject *parent = nullptr);

    const QList<Voce> &voci() const { return m_voci; }
    // A notice of the panel's own (a failed chat send), shown as it arrives.
    void avviso(const QString &testo);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void changed();

private:
    void aggiorna();

    Chat &m_chat;
    Schermo &m_schermo;
    std::function<qint64()> m_adesso;
    QHash<QString, qint64> m_arrivi; // every entry seen, by id
    QStringList m_righe;             // the chat's row ids at the last look
    QList<std::pair<qint64, QString>> m_avvisi;
    QList<Voce> m_voci;
};
