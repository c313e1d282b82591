#include "Store.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Today's date in UTC as year-month-day: the quota's day.
std::string todayUtc() {
    using namespace std::chrono;
    const year_month_day day{floor<days>(system_clock::now())};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(day.year()), unsigned(day.month()),
                  unsigned(day.day()));
    return buf;
}

const char *blobFolder(BlobKind kind) { return kind == BlobKind::File ? "files" : "audio"; }

} // namespace

void writeFileAtomically(const fs::path &file, const std::string &bytes) {
    const fs::path temp = file.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw StoreError("cannot write " + temp.string() + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw StoreError("cannot write " + temp.string() + ": " + std::strerror(error));
        }
        done += std::size_t(n);
    }
    // On disk before the rename, so a crash leaves either the old file or the whole new one.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || std::rename(temp.c_str(), file.c_str()) != 0)
        throw StoreError("cannot replace " + file.string() + ": " + std::strerror(errno));
}

Store::Store(fs::path folder) : m_folder(std::move(folder)) {
    std::error_code error;
    for (const char *sub : {"conversations", "files", "audio"}) {
        fs::create_directories(m_folder / sub, error);
        if (error) throw StoreError("cannot create " + (m_folder / sub).string() + ": " + error.message());
    }
    m_lastAt = latestStoredAt();
}

fs::path Store::conversationFile(const Selector &sel) const {
    return m_folder / "conversations" / (sel.key() + ".json");
}

fs::path Store::blobFile(BlobKind kind, std::int64_t at) const {
    return m_folder / blobFolder(kind) / std::to_string(at);
}

json::Value Store::load(const fs::path &file, json::Value fallback) const {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (!fs::exists(file)) return fallback;
        throw StoreError("cannot read " + file.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<json::Value> value = json::parse(text.str());
    if (!value) throw StoreError(file.string() + " is not valid JSON");
    return std::move(*value);
}

json::Array Store::loadArray(const fs::path &file) const {
    json::Value value = load(file, json::Array{});
    json::Array *array = value.asArray();
    if (!array) throw StoreError(file.string() + " does not hold a list");
    return std::move(*array);
}

json::Array Store::loadItems(const Selector &sel) const {
    const fs::path file = conversationFile(sel);
    json::Value value = load(file, json::Object{});
    json::Object *conversation = value.asObject();
    json::Value *items = conversation ? conversation->find("items") : nullptr;
    if (!conversation || (items && !items->asArray()))
        throw StoreError(file.string() + " is not a conversation");
    return items ? std::move(*items->asArray()) : json::Array{};
}

void Store::save(const fs::path &file, const json::Value &value) const {
    writeFileAtomically(file, json::write(value));
}

std::int64_t Store::latestStoredAt() const {
    std::int64_t latest = 0;
    for (const auto &entry : fs::directory_iterator(m_folder / "conversations")) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".json") continue;
        Selector sel;
        if (stem != "main") {
            if (stem.empty() ||
                !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            sel.deepDive = std::stoll(stem);
        }
        for (const json::Value &item : loadItems(sel))
            if (const json::Object *o = item.asObject())
                latest = std::max(latest, o->integer("at").value_or(0));
    }
    return latest;
}

std::int64_t Store::newAt() {
    std::lock_guard lock(m_mutex);
    m_lastAt = std::max(nowMs(), m_lastAt + 1);
    return m_lastAt;
}

std::uint64_t Store::epoch() {
    std::lock_guard lock(m_mutex);
    return m_epoch;
}

void Store::reset() {
    std::lock_guard lock(m_mutex);
    ++m_epoch;
    std::vector<fs::path> doomed;
    for (const char *sub : {"conversations", "files", "audio"})
        for (const auto &entry : fs::directory_iterator(m_folder / sub))
            doomed.push_back(entry.path());
    for (const fs::path &file : doomed)
        fs::remove(file);
    fs::remove(m_folder / "memories.json");
    fs::remove(m_folder / "branches.json");
}

json::Array Store::items(const Selector &sel) {
    std::lock_guard lock(m_mutex);
    return loadItems(sel);
}

std::optional<json::Object> Store::item(const Selector &sel, std::int64_t at) {
    std::lock_guard lock(m_mutex);
    for (json::Value &item : loadItems(sel))
        if (json::Object *o = item.asObject(); o && o->integer("at") == at) return std::move(*o);
    return std::nullopt;
}

bool Store::append(const Selector &sel, json::Object item, std::uint64_t epoch) {
    std::lock_guard lock(m_mutex);
    if (epoch != m_epoch) return false;
    json::Array items = loadItems(sel);
    items.push_back(std::move(item));
    save(conversationFile(sel), json::Object().set("items", std::move(items)));
    return true;
}

bool Store::update(const Selector &sel, std::int64_t at, const std::function<void(json::Object &)> &change) {
    std::lock_guard lock(m_mutex);
    json::Array items = loadItems(sel);
    for (json::Value &item : items) {
        json::Object *o = item.asObject();
        if (!o || o->integer("at") != at) continue;
        change(*o);
        save(conversationFile(sel), json::Object().set("items", std::move(items)));
        return true;
    }
    return false;
}

json::Array Store::memories() {
    std::lock_guard lock(m_mutex);
    return loadArray(m_folder / "memories.json");
}

void Store::remember(std::string text, std::int64_t at, std::uint64_t epoch) {
    std::lock_guard lock(m_mutex);
    if (epoch != m_epoch) return;
    json::Array memories = loadArray(m_folder / "memories.json");
    memories.push_back(json::Object().set("text", std::move(text)).set("at", at));
    save(m_folder / "memories.json", std::move(memories));
}

bool Store::forget(std::int64_t i, const std::optional<std::string> &text) {
    std::lock_guard lock(m_mutex);
    json::Array memories = loadArray(m_folder / "memories.json");
    if (i < 0 || std::uint64_t(i) >= memories.size()) return false;
    const json::Object *memory = memories[std::size_t(i)].asObject();
    if (text && (!memory || memory->string("text") != *text)) return false;
    memories.erase(memories.begin() + i);
    save(m_folder / "memories.json", std::move(memories));
    return true;
}

json::Array Store::branches() {
    std::lock_guard lock(m_mutex);
    return loadArray(m_folder / "branches.json");
}

std::optional<json::Object> Store::branch(std::int64_t at) {
    std::lock_guard lock(m_mutex);
    for (json::Value &branch : loadArray(m_folder / "branches.json"))
        if (json::Object *o = branch.asObject(); o && o->integer("at") == at) return std::move(*o);
    return std::nullopt;
}

bool Store::openDeepDive(std::int64_t at, std::string title, std::uint64_t epoch) {
    std::lock_guard lock(m_mutex);
    if (epoch != m_epoch) return false;
    json::Array branches = loadArray(m_folder / "branches.json");
    for (const json::Value &branch : branches)
        if (const json::Object *o = branch.asObject(); o && o->integer("at") == at) return false;
    branches.push_back(json::Object().set("at", at).set("title", std::move(title)));
    save(m_folder / "branches.json", std::move(branches));
    return true;
}

std::int64_t Store::usedToday() {
    std::lock_guard lock(m_mutex);
    const json::Value quota = load(m_folder / "quota.json", json::Object{});
    const json::Object *o = quota.asObject();
    if (!o || o->string("day") != todayUtc()) return 0;
    return o->integer("used").value_or(0);
}

void Store::countMessage() {
    std::lock_guard lock(m_mutex);
    const std::string today = todayUtc();
    const json::Value quota = load(m_folder / "quota.json", json::Object{});
    const json::Object *o = quota.asObject();
    const std::int64_t used = o && o->string("day") == today ? o->integer("used").value_or(0) : 0;
    save(m_folder / "quota.json", json::Object().set("day", today).set("used", used + 1));
}

void Store::putBlob(BlobKind kind, std::int64_t at, const Blob &blob) {
    std::lock_guard lock(m_mutex);
    const fs::path file = blobFile(kind, at);
    writeFileAtomically(file, blob.bytes);
    writeFileAtomically(file.string() + ".type", blob.mediaType);
}

std::optional<Blob> Store::blob(BlobKind kind, std::int64_t at) {
    std::lock_guard lock(m_mutex);
    const fs::path file = blobFile(kind, at);
    const auto readAll = [](const fs::path &path) -> std::optional<std::string> {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    std::optional<std::string> bytes = readAll(file), type = readAll(file.string() + ".type");
    if (!bytes || !type) return std::nullopt;
    return Blob{std::move(*bytes), std::move(*type)};
}
