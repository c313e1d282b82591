#pragma once
// What a lesson needs of the notebook, as callables the application fills in (tests inject fakes). Each
// may be unset: then there is no source id, a write fails with "errore del lab", refreshing and opening
// do nothing and the name prompt answers nothing.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

struct Taccuino {
    std::function<QCoro::Task<QString>()> fonteId; // the lesson source's id, "" when none
    // Writes a notebook file: nothing when it went well, else the failure's description.
    std::function<QCoro::Task<std::optional<QString>>(QString nome, QByteArray testo)> put;
    std::function<QCoro::Task<>()> aggiorna;          // refreshes the notebook's lists
    std::function<void(std::optional<QString>)> apri; // the notebook's open file (none closes it)
    // The modal name prompt: nothing when cancelled or left empty.
    std::function<QCoro::Task<std::optional<QString>>(QString messaggio, QString info, QString iniziale)>
        chiediNome;
    // The notes are open beside the lesson (the notebook's "base" screen): the lesson then leaves the
    // notebook's open file alone, so the notes stay open and their autosave keeps to the notes file.
    std::function<bool()> accanto;
};
