#pragma once
// The board's list models: the panels (`Vignette`) and each panel's pieces (`Pezzi`). Both change row by
// row, keyed by the panel's and the piece's key, so a layout that runs again keeps the views of the panels
// and pieces it keeps (and never replays their reveals). Every decision the views show is a role here:
// whether a panel is new, each piece's delay, what a cell's ground is, the formula's text.
#include "board/Impagina.h"

#include <QAbstractListModel>
#include <QJsonArray>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// A list model whose rows are brought to a new list of keys one change at a time.
class Righe : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Removes the rows whose key is gone, moves the rows that stay into the order of `chiavi` and updates
    // them (`aggiorna` says whether anything changed), inserts rows for new keys (`nuova`).
    template <class R, class K, class N, class A>
    void allinea(std::vector<R> &righe, const QStringList &chiavi, K chiave, N nuova, A aggiorna) {
        for (int i = int(righe.size()) - 1; i >= 0; --i) {
            if (chiavi.contains(chiave(righe[std::size_t(i)]))) continue;
            beginRemoveRows({}, i, i);
            righe.erase(righe.begin() + i);
            endRemoveRows();
        }
        for (int i = 0; i < chiavi.size(); ++i) {
            int at = -1;
            for (int j = i; j < int(righe.size()) && at < 0; ++j)
                if (chiave(righe[std::size_t(j)]) == chiavi[i]) at = j;
            if (at < 0) {
                beginInsertRows({}, i, i);
                righe.insert(righe.begin() + i, nuova(i));
                endInsertRows();
                continue;
            }
            if (at != i) {
                beginMoveRows({}, at, at, {}, i);
                R riga = std::move(righe[std::size_t(at)]);
                righe.erase(righe.begin() + at);
                righe.insert(righe.begin() + i, std::move(riga));
                endMoveRows();
            }
            if (aggiorna(righe[std::size_t(i)], i)) emit dataChanged(index(i), index(i));
        }
    }
};

class Pezzi : public Righe {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a panel's pieces come from its board")

public:
    enum Ruolo {
        Chiave = Qt::UserRole + 1,
        Id,
        Tipo,       // "schizzo", "testo", "paragrafo", "punti", "tabella", "immagine", "formula", "altro"
        Anima,      // revealed with an animation
        Ritardo,    // seconds before the reveal
        Durata,     // seconds the fade lasts
        Sfuma,      // the piece fades in as a whole (a sketch draws itself, a list reveals its rows)
        Foglio_,    // the sketch's sheet
        Parti,      // the sketch's pointer targets, sheet rectangles
        Didascalia, // caption, or empty
        Testo,      // the text; the formula's display text; the placeholder or unknown-kind text
        Elemento,   // a paragraph's element
        Voci,       // bullet lines
        Celle,      // table cells: {r, c, testo, fondo} with fondo "accesa", "testa" or ""
        Colonne,    // the table's column count
        Sorgente,   // the picture's address (http or https only), or empty
    };
    Q_ENUM(Ruolo)

    explicit Pezzi(QObject *parent = nullptr) : Righe(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The pieces of a panel, whether it is new, and the board's pointer targets.
    void imposta(const std::vector<Pezzo> &pezzi, bool nuova, const QStringList &punta);

    // The group rectangles of a sketch that pointer targets name ("piece id.group id").
    static QVariantList parti(const Pezzo &p, const QStringList &punta);
    static QString nomeTipo(Pezzo::Tipo tipo);

private:
    struct Riga {
        Pezzo pezzo;
        bool anima = false;
        double ritardo = 0;
        QVariantList parti;
    };
    std::vector<Riga> m_righe;
};

class Vignette : public Righe {
    Q_OBJECT
    QML_ELEMENT

    // A lesson's elements, laid out here (continuing from the last list when they only grow).
    Q_PROPERTY(QJsonArray elementi READ elementi WRITE setElementi NOTIFY elementiChanged)
    // Panels opened by an element at or after this index are new: they fade in, their pieces one by one.
    Q_PROPERTY(int vistiFino READ vistiFino WRITE setVistiFino NOTIFY vistiFinoChanged)
    // Pointer targets of the latest reply.
    Q_PROPERTY(QStringList punta READ punta WRITE setPunta NOTIFY puntaChanged)
    // Off-screen renders: nothing is new, nothing can be drawn.
    Q_PROPERTY(bool veloce READ veloce WRITE setVeloce NOTIFY veloceChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Ruolo {
        Chiave = Qt::UserRole + 1,
        Id,
        Numero,
        Titolo,        // the title, or empty
        Badge,         // the number badge shows (not on a blank drawing sheet)
        AltezzaMinima, // 340 for a blank drawing sheet, else 0
        Nuova,         // fades in, its pieces revealed one by one
        PezziRuolo,    // the panel's `Pezzi`
    };
    Q_ENUM(Ruolo)

    explicit Vignette(QObject *parent = nullptr) : Righe(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QJsonArray elementi() const { return m_elementi; }
    void setElementi(const QJsonArray &elementi);
    int vistiFino() const { return m_vistiFino; }
    void setVistiFino(int vistiFino);
    QStringList punta() const { return m_punta; }
    void setPunta(const QStringList &punta);
    bool veloce() const { return m_veloce; }
    void setVeloce(bool veloce);

    // The panels to show: a lesson's laid-out panels followed by its drawing sheets.
    void imposta(std::vector<Vignetta> vignette);
    const std::vector<Vignetta> &vignette() const { return m_vignette; }
    // The row of the panel with this id (the first such), or -1.
    Q_INVOKABLE int indice(const QString &id) const;

signals:
    void elementiChanged();
    void vistiFinoChanged();
    void puntaChanged();
    void veloceChanged();
    void countChanged();

private:
    struct Riga {
        Vignetta v;
        std::unique_ptr<Pezzi> pezzi;
    };
    bool nuova(const Vignetta &v) const { return !m_veloce && v.primo >= m_vistiFino; }
    void aggiornaTutte();

    QJsonArray m_elementi;
    Impaginatore m_impaginatore;
    int m_vistiFino = 0;
    QStringList m_punta;
    bool m_veloce = false;
    std::vector<Vignetta> m_vignette;
    std::vector<Riga> m_righe;
};
