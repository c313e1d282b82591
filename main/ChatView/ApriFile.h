#pragma once
// Saves the file a message offers into the Downloads folder and opens it: a document the server keeps
// is downloaded, any other name is written from the message text. A name clash gets " 2", " 3" … before
// the extension, never an overwrite. Only documents and plain text open in their default application;
// anything else is saved and its folder shown.
#include "Chat/Records.h"
#include "Core/Singleton.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class Chat;

class ApriFile : public Singleton<ApriFile> {
public:
    // Saves and opens the file of `item` (its `ev.name`); the path saved, or nothing when nothing was.
    QCoro::Task<std::optional<QString>> apri(Chat &chat, Item item);

    // The free path in `folder` for `name`: its last component ("Lumetto" when that is empty or starts
    // with a dot), then "<stem> 2.<ext>", "<stem> 3.<ext>" … while a file of that name exists.
    static QString target(const QString &folder, const QString &name);
    // Whether a file of this name opens in its default application.
    static bool apribile(const QString &name);

    // Where files go (default: the user's Downloads folder) and what opens them; for tests.
    void setFolder(std::optional<QString> folder) { m_folder = std::move(folder); }
    void setOpener(std::function<void(const QUrl &)> opener) { m_opener = std::move(opener); }

private:
    friend Singleton<ApriFile>;
    ApriFile() = default;
    QString folder() const;
    void open(const QUrl &url) const;

    std::optional<QString> m_folder;
    std::function<void(const QUrl &)> m_opener;
};
