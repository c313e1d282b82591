/*
 * Answers reads of conversations from memory and puts each change to them on disk before memory
 * sees it. A change goes from append or update to record, which writes the journal line, then to
 * apply, which edits the items and their two indexes, and last to compactIfOutgrown. At start-up
 * load replays the journal through the same apply, so memory is rebuilt by the rules that built
 * it. Memories, branches and the quota are instead read from their files at each call. After
 * construction the public methods defined here take m_mutex first; the private helpers rely on it
 * being held and must not lock it again.
 */
#include "Store.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A journal is folded into its snapshot once it is larger than the snapshot and than this, so the
// rewrite costs no more, spread over the changes, than writing the changes once.
constexpr std::uintmax_t journalFloor = 1 << 20;

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Today's date in UTC as year-month-day: the quota's day.
std::string todayUtc() {
    using namespace std::chrono;
    const year_month_day day{floor<days>(system_clock::now())};
    char buf[16];
    // Zero padding gives one day exactly one spelling, because usedToday and countMessage compare
    // days as strings.
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(day.year()), unsigned(day.month()),
                  unsigned(day.day()));
    return buf;
}

const char *blobFolder(BlobKind kind) { return kind == BlobKind::File ? "files" : "audio"; }

// Reads errno, so it must be called before any close or unlink that could overwrite the cause.
std::string failure(const std::string &what, const fs::path &file) {
    return what + " " + file.string() + ": " + std::strerror(errno);
}

// The whole file, or nothing when it does not exist.
std::optional<std::string> readAll(const fs::path &file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file counts as absent. Any other error throws, so that an unreadable file
        // is not taken for an empty one and then overwritten.
        if (errno == ENOENT) return std::nullopt;
        throw StoreError(failure("cannot read", file));
    }
    std::string bytes;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::string message = failure("cannot read", file);
            ::close(fd);
            throw StoreError(message);
        }
        if (n == 0) break;
        bytes.append(buf, std::size_t(n));
    }
    ::close(fd);
    return bytes;
}

// One write may take only part of the bytes: if 4 of 10 are taken, the next round offers the other
// 6. On false, errno still holds the cause for failure().
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Flushes a folder, so that the names just made or changed in it are on disk.
void syncFolder(const fs::path &folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const std::string message = failure("cannot flush", folder);
        if (fd >= 0) ::close(fd);
        throw StoreError(message);
    }
    ::close(fd);
}

// The conversation key a file of the conversations folder belongs to: "main" or up to 18 digits.
std::optional<std::string> conversationKey(const fs::path &file) {
    // A leftover "main.json.tmp" ends with neither suffix and is passed over. Eighteen digits
    // always fit in a signed 64-bit integer.
    const std::string name = file.filename().string();
    for (const std::string_view suffix : {".json", ".journal"}) {
        if (!name.ends_with(suffix)) continue;
        const std::string key = name.substr(0, name.size() - suffix.size());
        const bool digits = !key.empty() && key.size() <= 18 &&
                            std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (key == "main" || digits) return key;
    }
    return std::nullopt;
}

bool isRecord(const Json &record) { return field::object(record, "add") || field::object(record, "set"); }

} // namespace

void writeFileAtomically(const fs::path &file, const std::string &bytes) {
    // The temporary file lies in the same folder because a rename is atomic only within one file
    // system. One left by a crash is emptied by O_TRUNC and used again. The new name is not
    // flushed here; compactIfOutgrown calls syncFolder itself, since it deletes the journal next.
    const fs::path temp = file.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw StoreError(failure("cannot write", temp));
    // On disk before the rename, so a crash leaves either the old file or the whole new one.
    // A write that fails takes its temporary file with it: a full disk keeps no half copies.
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const std::string message = failure("cannot write", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        throw StoreError(message);
    }
    ::close(fd);
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        const std::string message = failure("cannot replace", file);
        ::unlink(temp.c_str());
        throw StoreError(message);
    }
}

Store::Store(fs::path folder) : m_folder(std::move(folder)) {
    std::error_code error;
    for (const char *sub : {"conversations", "files", "audio"}) {
        fs::create_directories(m_folder / sub, error);
        if (error) throw StoreError("cannot create " + (m_folder / sub).string() + ": " + error.message());
    }
    // A key with both a snapshot and a journal turns up twice; the second time conversation finds
    // it already loaded.
    for (const auto &entry : fs::directory_iterator(m_folder / "conversations"))
        if (const std::optional<std::string> key = conversationKey(entry.path())) conversation(*key);
    // Starts the clock at the highest stored "at", so that newAt continues above it.
    for (const auto &[key, c] : m_conversations)
        for (const Json &item : c.items)
            m_lastAt = std::max(m_lastAt, field::integer(item, "at").value_or(0));
}

fs::path Store::snapshotFile(const std::string &key) const {
    return m_folder / "conversations" / (key + ".json");
}

fs::path Store::journalFile(const std::string &key) const {
    return m_folder / "conversations" / (key + ".journal");
}

fs::path Store::blobFile(BlobKind kind, std::int64_t at) const {
    return m_folder / blobFolder(kind) / std::to_string(at);
}

Json Store::loadFile(const fs::path &file, Json fallback) const {
    const std::optional<std::string> text = readAll(file);
    if (!text) return fallback;
    std::optional<Json> value = parseJson(*text);
    // Damaged content throws instead of giving the fallback, since the callers that change a list
    // would save over the damaged file.
    if (!value) throw StoreError(file.string() + " is not valid JSON");
    return std::move(*value);
}

Json Store::loadArray(const fs::path &file) const {
    Json value = loadFile(file, Json::array());
    if (!value.is_array()) throw StoreError(file.string() + " does not hold a list");
    return value;
}

void Store::save(const fs::path &file, const Json &value) const { writeFileAtomically(file, value.dump()); }

void Store::add(Conversation &c, Json item) {
    // The index is taken before the push, so it is the item's own position. Positions stay valid
    // because items are appended or replaced but never removed one by one. An item without an "at"
    // is kept, but cannot be looked up.
    if (const std::optional<std::int64_t> at = field::integer(item, "at"))
        c.byAt.try_emplace(*at, c.items.size());
    if (const std::optional<std::string> from = field::string(item, "from")) ++c.byAuthor[*from];
    c.items.push_back(std::move(item));
}

// Must give the same result when a record is replayed onto a snapshot that already holds it, and
// must not fail on a record whose target is missing.
void Store::apply(Conversation &c, const Json &record) {
    if (const Json *item = field::object(record, "add")) {
        const std::optional<std::int64_t> at = field::integer(*item, "at");
        // If the snapshot already holds "at" 100, a replayed add of 100 is skipped; a later set of
        // 100 then brings the item to its last state.
        if (!at || !c.byAt.contains(*at)) add(c, *item);
        return;
    }
    const Json *item = field::object(record, "set");
    const std::optional<std::int64_t> at = item ? field::integer(*item, "at") : std::nullopt;
    const auto found = at ? c.byAt.find(*at) : c.byAt.end();
    if (found == c.byAt.end()) return;
    Json &stored = c.items[found->second];
    // The old author loses one and the new one gains one, so an unchanged author ends with the
    // same count.
    if (const std::optional<std::string> from = field::string(stored, "from")) --c.byAuthor[*from];
    if (const std::optional<std::string> from = field::string(*item, "from")) ++c.byAuthor[*from];
    // The position was found by the new item's own "at", so byAt needs no change.
    stored = *item;
}

Store::Conversation Store::load(const std::string &key) const {
    Conversation c;
    const fs::path snapshot = snapshotFile(key);
    if (const std::optional<std::string> text = readAll(snapshot)) {
        c.snapshotBytes = text->size();
        std::optional<Json> value = parseJson(*text);
        // An object without "items" is accepted as an empty conversation; "items" of another type
        // is refused.
        Json *items = value && value->is_object() && value->contains("items") ? &(*value)["items"] : nullptr;
        if (!value || !value->is_object() || (items && !items->is_array()))
            throw StoreError(snapshot.string() + " is not a conversation");
        if (items)
            for (Json &item : *items)
                add(c, std::move(item));
    }

    const fs::path journal = journalFile(key);
    const std::optional<std::string> text = readAll(journal);
    if (!text) return c;
    std::size_t done = 0;
    // done is the offset just after the last record applied. For "A\nB\nCC" with valid records A
    // and B it moves to 2 and then 4; CC has no newline, so it is never parsed and the file is cut
    // to 4 bytes.
    for (std::size_t end; (end = text->find('\n', done)) != std::string::npos; done = end + 1) {
        const std::optional<Json> record = parseJson(std::string_view(*text).substr(done, end - done));
        if (!record || !isRecord(*record)) {
            if (end + 1 == text->size()) break; // the last record, torn by a crash
            // A bad line with more text after it is not a torn write. Going on would silently lose
            // a change that was acknowledged, so loading stops.
            throw StoreError(journal.string() + " is damaged before its end");
        }
        apply(c, *record);
    }
    // A torn end is cut off, so that the next record starts on a line of its own.
    if (done < text->size() && ::truncate(journal.c_str(), off_t(done)) != 0)
        throw StoreError(failure("cannot repair", journal));
    // Must equal the file's length after the cut: record truncates back to this size when a write
    // fails.
    c.journalBytes = done;
    return c;
}

Store::Conversation &Store::conversation(const std::string &key) {
    const auto found = m_conversations.find(key);
    if (found != m_conversations.end()) return found->second;
    // load runs before the entry is made, so a failed load leaves no empty conversation in the
    // map. Map nodes do not move, so the reference stays good until reset clears the map.
    Conversation &c = m_conversations.emplace(key, load(key)).first->second;
    // Catches a journal that was left long because an earlier fold failed.
    compactIfOutgrown(key, c);
    return c;
}

// The order is journal, flush, memory. When writing fails it throws before apply, so memory never
// shows a change that the disk does not have.
void Store::record(const std::string &key, Conversation &c, Json record) {
    // load splits at newlines, so a record has to be a single line.
    const std::string line = record.dump() + '\n';
    const fs::path journal = journalFile(key);
    const int fd = ::open(journal.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw StoreError(failure("cannot write", journal));
    if (!writeAll(fd, line) || ::fdatasync(fd) != 0) {
        const std::string message = failure("cannot write", journal);
        // Not acknowledged, so not kept: the next record must not be glued to half of this one.
        if (::ftruncate(fd, off_t(c.journalBytes)) != 0)
            std::cerr << "lumetto-standin: " << failure("cannot repair", journal) << std::endl;
        ::close(fd);
        throw StoreError(message);
    }
    ::close(fd);
    // Read before the size grows: zero means that the journal is missing or empty, so this write
    // may have created it.
    const bool mayBeNew = c.journalBytes == 0;
    c.journalBytes += line.size();
    apply(c, record);
    if (mayBeNew) syncFolder(journal.parent_path()); // so that the journal's name is on disk too
    // Comes after apply, because the snapshot is written from c.items and the journal is then
    // deleted; a record not yet in c.items would be lost.
    compactIfOutgrown(key, c);
}

void Store::compactIfOutgrown(const std::string &key, Conversation &c) {
    // With a 10 KB snapshot the journal may grow to 1 MiB (1 << 20 bytes); with a 3 MiB snapshot
    // it may grow to 3 MiB.
    if (c.journalBytes <= std::max(journalFloor, c.snapshotBytes)) return;
    // The change is already safe in the journal: a failure here only leaves the journal longer.
    try {
        const std::string snapshot = "{\"items\":" + c.items.dump() + "}";
        writeFileAtomically(snapshotFile(key), snapshot);
        syncFolder(snapshotFile(key).parent_path());
        // Set before the unlink, so that both sizes match the files even when the journal cannot
        // be deleted.
        c.snapshotBytes = snapshot.size();
        // Only now that the snapshot holding it is on disk, under its name, may the journal go.
        if (::unlink(journalFile(key).c_str()) != 0)
            throw StoreError(failure("cannot delete", journalFile(key)));
        // Zero also makes the next record flush the folder, since it creates the journal anew.
        c.journalBytes = 0;
    } catch (const StoreError &error) {
        std::cerr << "lumetto-standin: " << error.what() << std::endl;
    }
}

std::int64_t Store::newAt() {
    std::lock_guard lock(m_mutex);
    // If the clock reads 4000 and the last value was 5000, the result is 5001, so a clock set back
    // or two calls in one millisecond cannot repeat a value.
    m_lastAt = std::max(nowMs(), m_lastAt + 1);
    return m_lastAt;
}

std::uint64_t Store::epoch() {
    std::lock_guard lock(m_mutex);
    return m_epoch;
}

void Store::reset() {
    std::lock_guard lock(m_mutex);
    // Raised under the same lock as the deletion, so a writer holding the old number is refused
    // once the data is gone. m_lastAt is kept, so times are not reused, and quota.json stays, so a
    // reset does not give messages back.
    ++m_epoch;
    m_conversations.clear();
    // Paths are collected first because it is unspecified whether a directory iterator notices
    // files removed while it runs.
    std::vector<fs::path> doomed;
    for (const char *sub : {"conversations", "files", "audio"})
        for (const auto &entry : fs::directory_iterator(m_folder / sub))
            doomed.push_back(entry.path());
    for (const fs::path &file : doomed)
        fs::remove(file);
    // Removing a file that does not exist is not an error here.
    fs::remove(m_folder / "memories.json");
    fs::remove(m_folder / "branches.json");
}

Json Store::items(const Selector &sel) {
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, which the caller can use while other threads append.
    return conversation(sel.key()).items;
}

std::optional<Json> Store::item(const Selector &sel, std::int64_t at) {
    std::lock_guard lock(m_mutex);
    const Conversation &c = conversation(sel.key());
    const auto found = c.byAt.find(at);
    if (found == c.byAt.end()) return std::nullopt;
    return c.items[found->second];
}

bool Store::append(const Selector &sel, Json item, std::uint64_t epoch) {
    std::lock_guard lock(m_mutex);
    // A caller that read epoch 3 before a reset made it 4 is turned away here, so late work cannot
    // bring back a deleted conversation.
    if (epoch != m_epoch) return false;
    const std::string key = sel.key();
    record(key, conversation(key), Json{{"add", std::move(item)}});
    return true;
}

// change runs with the lock held, so it must not call the store. It must also leave "at" alone,
// because apply finds the item to replace by the "at" in the record.
bool Store::update(const Selector &sel, std::int64_t at, const std::function<void(Json &)> &change) {
    std::lock_guard lock(m_mutex);
    const std::string key = sel.key();
    Conversation &c = conversation(key);
    const auto found = c.byAt.find(at);
    if (found == c.byAt.end()) return false;
    // Works on a copy: if change throws or the journal cannot be written, the stored item is
    // untouched.
    Json item = c.items[found->second];
    change(item);
    record(key, c, Json{{"set", std::move(item)}});
    return true;
}

std::int64_t Store::countFrom(const Selector &sel, std::string_view from) {
    std::lock_guard lock(m_mutex);
    const Conversation &c = conversation(sel.key());
    const auto found = c.byAuthor.find(from);
    return found == c.byAuthor.end() ? 0 : found->second;
}

// visit runs with the lock held, so calling the store from it would deadlock.
void Store::newestFirst(const Selector &sel, const std::function<bool(const Json &)> &visit) {
    std::lock_guard lock(m_mutex);
    const Json &items = conversation(sel.key()).items;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (!visit(*it)) return;
}

Json Store::memories() {
    std::lock_guard lock(m_mutex);
    return loadArray(m_folder / "memories.json");
}

void Store::remember(std::string text, std::int64_t at, std::uint64_t epoch) {
    std::lock_guard lock(m_mutex);
    if (epoch != m_epoch) return;
    Json memories = loadArray(m_folder / "memories.json");
    memories.push_back(Json{{"text", std::move(text)}, {"at", at}});
    save(m_folder / "memories.json", memories);
}

bool Store::forget(std::int64_t i, const std::optional<std::string> &text) {
    std::lock_guard lock(m_mutex);
    Json memories = loadArray(m_folder / "memories.json");
    if (i < 0 || std::uint64_t(i) >= memories.size()) return false;
    // Guards against positions that have shifted. After A is deleted from [A, B], a second request
    // for position 0 with text A meets B and deletes nothing.
    if (text && field::string(memories[std::size_t(i)], "text") != *text) return false;
    memories.erase(std::size_t(i));
    save(m_folder / "memories.json", memories);
    return true;
}

Json Store::branches() {
    std::lock_guard lock(m_mutex);
    return loadArray(m_folder / "branches.json");
}

std::optional<Json> Store::branch(std::int64_t at) {
    std::lock_guard lock(m_mutex);
    // The list is this call's own copy from disk, so the match can be moved out of it.
    for (Json &branch : loadArray(m_folder / "branches.json"))
        if (field::integer(branch, "at") == at) return std::move(branch);
    return std::nullopt;
}

bool Store::openDeepDive(std::int64_t at, std::string title, std::uint64_t epoch) {
    std::lock_guard lock(m_mutex);
    if (epoch != m_epoch) return false;
    Json branches = loadArray(m_folder / "branches.json");
    for (const Json &branch : branches)
        if (field::integer(branch, "at") == at) return false;
    branches.push_back(Json{{"at", at}, {"title", std::move(title)}});
    save(m_folder / "branches.json", branches);
    return true;
}

std::int64_t Store::usedToday() {
    std::lock_guard lock(m_mutex);
    const Json quota = loadFile(m_folder / "quota.json", Json::object());
    // A record of another day counts as zero; the file is left for countMessage to replace.
    if (field::string(quota, "day") != todayUtc()) return 0;
    return field::integer(quota, "used").value_or(0);
}

void Store::countMessage() {
    std::lock_guard lock(m_mutex);
    // Taken once, so that the day compared and the day written agree even at midnight.
    const std::string today = todayUtc();
    const Json quota = loadFile(m_folder / "quota.json", Json::object());
    // A file saying 50 for an earlier day gives 0 here, and 1 is then stored for today.
    const std::int64_t used =
        field::string(quota, "day") == today ? field::integer(quota, "used").value_or(0) : 0;
    save(m_folder / "quota.json", Json{{"day", today}, {"used", used + 1}});
}

void Store::putBlob(BlobKind kind, std::int64_t at, const Blob &blob) {
    std::lock_guard lock(m_mutex);
    const fs::path file = blobFile(kind, at);
    // The type goes second and blob needs both files, so a crash between the two writes leaves a
    // new blob absent rather than without a type.
    writeFileAtomically(file, blob.bytes);
    writeFileAtomically(file.string() + ".type", blob.mediaType);
}

std::optional<Blob> Store::blob(BlobKind kind, std::int64_t at) {
    std::lock_guard lock(m_mutex);
    const fs::path file = blobFile(kind, at);
    std::optional<std::string> bytes = readAll(file), type = readAll(file.string() + ".type");
    if (!bytes || !type) return std::nullopt;
    return Blob{std::move(*bytes), std::move(*type)};
}
