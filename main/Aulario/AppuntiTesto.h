#pragma once
// The notes editor's logic, beside its view (Appunti.qml): it keeps the text area's text equal to the
// open file's, handing every edit of the user to the notebook and replacing the text only when it
// differs (so typing keeps the caret and the undo history); an edit is followed as the stretch the
// document reports, so a key costs the same in notes of any length; the selection and what the
// assistant acts on; the jump to a margin note's phrase; spell checking (misspelt words underlined, suggestions, and
// the automatic correction of a word closed by a space or punctuation when the interface language's
// dictionary has exactly one suggestion for it, undone by one undo).
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class Quaderno;
class Sottolinea;
class QTextDocument;

class AppuntiTesto : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The text area (a TextArea or TextEdit) this editor drives.
    Q_PROPERTY(QQuickItem *area READ area WRITE setArea NOTIFY areaChanged)
    // The assistant's scope line: all the notes, or the selection.
    Q_PROPERTY(QString ambito READ ambito NOTIFY selezioneChanged)
    Q_PROPERTY(int selInizio READ selInizio NOTIFY selezioneChanged)
    Q_PROPERTY(int selLunghezza READ selLunghezza NOTIFY selezioneChanged)
    // The notes font: IBM Plex Serif, else Georgia, else the serif the system has, 17 points (a point is a
    // pixel here, as everywhere in the app).
    Q_PROPERTY(QFont font READ font CONSTANT)
    // The assistant's addition: Georgia, else the notes' serif, 15 points.
    Q_PROPERTY(QFont fontAggiunta READ fontAggiunta CONSTANT)

public:
    explicit AppuntiTesto(QObject *parent = nullptr);
    ~AppuntiTesto() override;
    // The notebook session whose open text is edited (the shared one unless a test gives its own).
    void setQuaderno(Quaderno *q);

    QQuickItem *area() const { return m_area; }
    void setArea(QQuickItem *area);
    QString ambito() const;
    int selInizio() const { return m_selInizio; }
    int selLunghezza() const { return m_selLunghezza; }
    static QFont font();
    static QFont fontAggiunta();

    // The text area reports its selection.
    Q_INVOKABLE void selezionato(int inizio, int fine);

    // The assistant: action 0 "correggi", 1 "completa", 2 "flashcard" on the text and the selection.
    Q_INVOKABLE void chiedi(int azione);
    // Applying a proposal: the addition after the selection (or at the end), the cards at the end.
    Q_INVOKABLE void inserisci();
    // A margin note's phrase: its first exact occurrence is selected and shown; nothing when absent.
    Q_INVOKABLE void vaiAFrase(const QString &frase);
    // The insertion point of an addition: the selection's end, or the end of the text (as shown).
    int punto() const;

    // Spell checking at a position: {inizio, fine, sbagliata, suggerimenti}; an empty map off a word.
    Q_INVOKABLE QVariantMap parolaA(int posizione) const;
    // Replaces a range of the text as one undoable edit.
    Q_INVOKABLE void sostituisci(int inizio, int fine, const QString &con);

    // The text's side margins in an editor `larghezza` wide: a 720 wide column, at least 28 each side.
    Q_INVOKABLE static qreal margine(qreal larghezza);

signals:
    void areaChanged();
    void selezioneChanged();
    // The view selects [inizio, fine) in its text area, focused, and scrolls it into view.
    void salta(int inizio, int fine);

private:
    QTextDocument *documento() const;
    void allinea();
    void cambiato(int inizio, int tolti, int aggiunti);
    QString leggi();
    void correggiDopo(int inizio, const QString &tolto, const QString &aggiunto);

    QPointer<Quaderno> m_q;
    QPointer<QQuickItem> m_area;
    QPointer<Sottolinea> m_sottolinea;
    // What the area shows, kept equal to it edit by edit; positions count in it.
    QString m_mostrato;
    // The session's text and what the area showed of it when the two last agreed: an edit since then
    // goes back to the file as the stretch that differs, computed when the session reads the text.
    QString m_file, m_mostratoFile;
    int m_selInizio = 0;
    int m_selLunghezza = 0;
    bool m_sostituendo = false; // the area's text is being set from the session's
    bool m_scrivendo = false;   // the session is being told of an edit
    bool m_allineata = false;   // the area shows m_mostrato (an incomplete one may not yet)
};
