#pragma once
// The stand-in's state on disk, in one data folder: one conversation per selector, the memories, the deep
// dives, today's message count, and the files and voice notes that messages point to. Every file name is
// made here from fixed words and integers only, so no request text ever reaches a path.
//
// A conversation is a snapshot ("<key>.json", {"items": [...]}) and a journal ("<key>.journal") of the
// changes since, one JSON record a line: {"add": item} or {"set": item} (the item with that "at" replaced).
// A change is appended and flushed to disk before it is acknowledged, so its cost does not grow with the
// conversation. When the journal outgrows the snapshot, both are folded into a new snapshot, written
// beside the old one and renamed over it; the journal is deleted only after that. Replaying a journal
// onto a snapshot that already holds it changes nothing, so a crash between the two steps loses nothing,
// and a torn last record (a crash in the middle of writing it) is dropped. Conversations are kept in
// memory from start-up on. The other files are small and rewritten whole, atomically.
#include "JsonFields.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

// A file of the data folder that cannot be read back or written; the request that met it fails with 500.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which conversation a request is about: the main chat, or the deep dive opened from message `deepDive`.
struct Selector {
    std::optional<std::int64_t> deepDive;

    // "main" or the deep dive's digits: the name of its stream and of its files.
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
    // Creates the folder when needed and reads every stored conversation. Throws StoreError when it cannot.
    explicit Store(std::filesystem::path folder);

    const std::filesystem::path &folder() const { return m_folder; }

    // Server time in milliseconds, strictly increasing, also across restarts on the same folder.
    std::int64_t newAt();

    // Counts resets: work begun before a reset stores nothing after it.
    std::uint64_t epoch();
    // Deletes every conversation, every deep dive, the memories and the messages' files.
    void reset();

    Json items(const Selector &sel);
    std::optional<Json> item(const Selector &sel, std::int64_t at);
    // Appends an item; false (and nothing stored) when a reset happened after `epoch`.
    bool append(const Selector &sel, Json item, std::uint64_t epoch);
    // Changes the item with that `at` in place; false when there is none.
    bool update(const Selector &sel, std::int64_t at, const std::function<void(Json &)> &change);
    // The number of the conversation's messages whose "from" is `from`.
    std::int64_t countFrom(const Selector &sel, std::string_view from);
    // Shows the conversation's items to `visit`, newest first, until it returns false.
    void newestFirst(const Selector &sel, const std::function<bool(const Json &)> &visit);

    Json memories();
    void remember(std::string text, std::int64_t at, std::uint64_t epoch);
    // Deletes memory i, only when `text` is absent or equals its text. True when one was deleted.
    bool forget(std::int64_t i, const std::optional<std::string> &text);

    Json branches();
    std::optional<Json> branch(std::int64_t at);
    // Creates the deep dive opened from main-chat message `at`; false when it exists or after a reset.
    bool openDeepDive(std::int64_t at, std::string title, std::uint64_t epoch);

    // Messages used today (UTC day).
    std::int64_t usedToday();
    // Counts one message for today.
    void countMessage();

    void putBlob(BlobKind kind, std::int64_t at, const Blob &blob);
    std::optional<Blob> blob(BlobKind kind, std::int64_t at);

private:
    struct Conversation {
        Json items = Json::array();
        std::unordered_map<std::int64_t, std::size_t> byAt; // the first item with each "at"
        std::map<std::string, std::int64_t, std::less<>> byAuthor;
        std::uintmax_t snapshotBytes = 0;
        std::uintmax_t journalBytes = 0;
    };

    // The conversation of `key` ("main" or digits), read from disk on first use.
    Conversation &conversation(const std::string &key);
    Conversation load(const std::string &key) const;
    // Applies one journal record; a record already in the snapshot changes nothing.
    static void apply(Conversation &c, const Json &record);
    static void add(Conversation &c, Json item);
    // Appends a record to the journal and flushes it, then applies it.
    void record(const std::string &key, Conversation &c, Json record);
    // Folds the journal into a new snapshot once it has outgrown the snapshot.
    void compactIfOutgrown(const std::string &key, Conversation &c);

    std::filesystem::path snapshotFile(const std::string &key) const;
    std::filesystem::path journalFile(const std::string &key) const;
    std::filesystem::path blobFile(BlobKind kind, std::int64_t at) const;
    // A JSON file's value, or `fallback` when the file does not exist.
    Json loadFile(const std::filesystem::path &file, Json fallback) const;
    Json loadArray(const std::filesystem::path &file) const;
    void save(const std::filesystem::path &file, const Json &value) const;

    const std::filesystem::path m_folder;
    std::mutex m_mutex;
    std::map<std::string, Conversation> m_conversations;
    std::int64_t m_lastAt = 0;
    std::uint64_t m_epoch = 0;
};

// Writes bytes to a file atomically: a temporary file beside it, flushed to disk, then renamed over it.
// Throws StoreError when it cannot, and then leaves no temporary file behind.
void writeFileAtomically(const std::filesystem::path &file, const std::string &bytes);
