#pragma once
// The files panel: one small tool window that floats over the main window and lists every notebook file
// grouped by folder. It is on screen while the study sidebar is (`mostra`/`nascondi`, which App connects to
// the sidebar's signals), unless the user closed it ("finderChiuso", kept across launches); it never takes
// the keyboard focus, hides while the application is inactive and comes back when it is active again. Its
// frame is kept under "AularioFinder"; the first time it is placed near the main window's top right.
#include "Aulario/RecordsQuaderno.h"
#include "Core/Singleton.h"

#include <QAbstractListModel>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQuickWindow;
class Quaderno;

// The files panel's rows, flat for a list that makes only the rows on screen: each folder's header (none
// for the top level), then its files. The open file and the lesson source are looked up when a row is
// drawn, so a change of either touches two rows, not the list.
class FinderRighe : public QAbstractListModel {
    Q_OBJECT

public:
    enum Ruolo { Cartella = Qt::UserRole + 1, Chiave, Nome, Tipo, Titolo, Aperto, Fonte };
    using QAbstractListModel::QAbstractListModel;

    void setFile(const QList<FileQ> &file);
    void setAperto(const std::optional<QString> &nome);
    void setFonte(const std::optional<QString> &nome);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Voce {
        QString chiave;             // a folder's header
        QString nome, tipo, titolo; // a file (nome empty on a header)
        bool operator==(const Voce &) const = default;
    };
    void cambiaRiga(const std::optional<QString> &nome, int ruolo);

    QList<Voce> m_voci;
    QHash<QString, int> m_riga; // a file's row by its name
    std::optional<QString> m_aperto, m_fonte;
};

class Cartelle : public QObject, public Singleton<Cartelle> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The rows: {cartella, chiave} for a folder's header, {nome, tipo, titolo, aperto, fonte} for a file.
    Q_PROPERTY(QAbstractListModel *righe READ righe CONSTANT)
    Q_PROPERTY(bool vuoto READ vuoto NOTIFY vuotoChanged)

public:
    // The application's is shared(), on the shared notebook; tests make their own.
    explicit Cartelle(Quaderno &quaderno, QObject *parent = nullptr);

    static constexpr int larghezza = 250, altezza = 440;
    static inline const QString chiaveChiuso = QStringLiteral("finderChiuso");
    static inline const QString chiaveCornice = QStringLiteral("AularioFinder");

    struct Riga {
        QString nome, tipo, titolo;
        bool aperto = false, fonte = false;
        bool operator==(const Riga &) const = default;
    };
    struct Gruppo {
        QString chiave;
        QList<Riga> righe;
        bool operator==(const Gruppo &) const = default;
    };
    static QList<Gruppo> raggruppa(const QList<FileQ> &file, const std::optional<QString> &aperto,
                                   const std::optional<QString> &fonte);
    // The context menu of a file of this kind: {azione, testo} where testo names a text of L.
    Q_INVOKABLE static QVariantList voci(const QString &tipo);
    // Where the panel's frame goes the first time: 270 points left of the main window's right edge and
    // 60 below its top.
    static QPoint posizione(const QRect &principale);

    QAbstractListModel *righe() { return &m_righe; }
    bool vuoto() const;

    // The sidebar is on screen: show the panel unless the user closed it; `riapri` first clears that close.
    Q_INVOKABLE void mostra(bool riapri = false);
    // The sidebar is gone: the panel goes off screen (not closed).
    Q_INVOKABLE void nascondi();
    // The application became active or inactive.
    void statoApplicazione(Qt::ApplicationState stato);
    // A menu entry or a click on a file: "apri", "base" or "allega".
    Q_INVOKABLE void esegui(const QString &azione, const QString &nome);
    // When the list comes on screen: the server's current files.
    Q_INVOKABLE void aggiorna();

    bool chiusoDaTe() const;
    QQuickWindow *pannello() const { return m_pannello; }

    // The main window's frame, for the first placement; App fills it in.
    std::function<std::optional<QRect>()> principale;
    // Makes the panel's window; the default loads FinderFinestra.qml in the app's engine.
    std::function<QQuickWindow *()> crea;

signals:
    void vuotoChanged();

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    friend Singleton<Cartelle>;
    static Cartelle *make();
    void creaPannello();
    void portaAvanti();
    void salvaCornice();

    Quaderno &m_q;
    FinderRighe m_righe;
    QPointer<QQuickWindow> m_pannello;
    bool m_nelAulario = false;
};
