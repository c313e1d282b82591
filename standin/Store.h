#pragma once
// The stand-in's state on disk, in one data folder: one conversation per selector, the memories, the deep
// dives, today's message count, and the files and voice notes that messages point to. Every file is JSON
// written atomically (temporary file, then rename), and every file name is made here from fixed words
// and integers only, so no request text ever reaches a path.
#include "Json.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

// A file of the data folder that cannot be read back; the request that met it fails with 500.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which conversation a request is about: the main chat, or the deep dive opened from message `deepDive`.
struct Selector {
    std::optional<std::int64_t> deepDive;

    // "main" or the deep dive's digits: the name of its stream and of its file.
    std::string key() const { return deepDive ? std::to_string(*deepDive) : "main"; }
};

// Bytes that a message points to: a file the assistant handed over, or a voice note.
struct Blob {
    std::string bytes;
    std::string mediaType;
};
enum class BlobKind { File, Audio };

class Store {
public:
    // Creates the folder when needed. Throws StoreError when it cannot.
    explicit Store(std::filesystem::path folder);

    const std::filesystem::path &folder() const { return m_folder; }

    // Server time in milliseconds, strictly increasing, also across restarts on the same folder.
    std::int64_t newAt();

    // Counts resets: work begun before a reset stores nothing after it.
    std::uint64_t epoch();
    // Deletes every conversation, every deep dive, the memories and the messages' files.
    void reset();

    json::Array items(const Selector &sel);
    std::optional<json::Object> item(const Selector &sel, std::int64_t at);
    // Appends an item; false (and nothing stored) when a reset happened after `epoch`.
    bool append(const Selector &sel, json::Object item, std::uint64_t epoch);
    // Changes the item with that `at` in place; false when there is none.
    bool update(const Selector &sel, std::int64_t at, const std::function<void(json::Object &)> &change);

    json::Array memories();
    void remember(std::string text, std::int64_t at, std::uint64_t epoch);
    // Deletes memory i, only when `text` is absent or equals its text. True when one was deleted.
    bool forget(std::int64_t i, const std::optional<std::string> &text);

    json::Array branches();
    std::optional<json::Object> branch(std::int64_t at);
    // Creates the deep dive opened from main-chat message `at`; false when it exists or after a reset.
    bool openDeepDive(std::int64_t at, std::string title, std::uint64_t epoch);

    // Messages used today (UTC day).
    std::int64_t usedToday();
    // Counts one message for today.
    void countMessage();

    void putBlob(BlobKind kind, std::int64_t at, const Blob &blob);
    std::optional<Blob> blob(BlobKind kind, std::int64_t at);

private:
    std::filesystem::path conversationFile(const Selector &sel) const;
    std::filesystem::path blobFile(BlobKind kind, std::int64_t at) const;
    // A JSON file's value, or `fallback` when the file does not exist.
    json::Value load(const std::filesystem::path &file, json::Value fallback) const;
    json::Array loadArray(const std::filesystem::path &file) const;
    json::Array loadItems(const Selector &sel) const;
    void save(const std::filesystem::path &file, const json::Value &value) const;
    std::int64_t latestStoredAt() const;

    const std::filesystem::path m_folder;
    std::mutex m_mutex;
    std::int64_t m_lastAt = 0;
    std::uint64_t m_epoch = 0;
};

// Writes bytes to a file atomically: a temporary file beside it, flushed to disk, then renamed over it.
void writeFileAtomically(const std::filesystem::path &file, const std::string &bytes);
