#include "Aggiornamenti.h"
#include "JsonFields.h"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Archives are served whole from memory; a bigger file is not an archive of ours.
constexpr std::uintmax_t maxArchive = std::uintmax_t(1) << 30;
const std::regex archiveName("[A-Za-z0-9._-]+\\.zip");

std::optional<std::string> readFile(const std::filesystem::path &path, std::uintmax_t max) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) > max)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) return std::nullopt;
    return bytes.str();
}

} // namespace

std::optional<std::string> updateSeed(const std::string &pem) {
    // PKCS#8 of an Ed25519 key: a fixed 16-byte header, then the 32-byte seed.
    static const unsigned char header[16] = {0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06,
                                             0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20};
    const std::string begin = "-----BEGIN PRIVATE KEY-----", end = "-----END PRIVATE KEY-----";
    const auto b = pem.find(begin), e = pem.find(end);
    if (b == std::string::npos || e == std::string::npos || e < b) return std::nullopt;
    const std::string body = pem.substr(b + begin.size(), e - b - begin.size());
    unsigned char der[64];
    size_t length = 0;
    if (sodium_init() < 0 ||
        sodium_base642bin(der, sizeof der, body.data(), body.size(), " \r\n", &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != 48 || std::memcmp(der, header, sizeof header) != 0)
        return std::nullopt;
    return std::string(reinterpret_cast<const char *>(der + 16), 32);
}

std::string updateSignature(const std::string &seed, const std::string &bytes) {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES], sig[crypto_sign_BYTES];
    crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char *>(seed.data()));
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                         sk);
    sodium_memzero(sk, sizeof sk);
    char out[sodium_base64_ENCODED_LEN(crypto_sign_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(out, sizeof out, sig, sizeof sig, sodium_base64_VARIANT_ORIGINAL);
    return out;
}

void installUpdates(httplib::Server &server, std::filesystem::path folder, std::filesystem::path key) {
    server.Get("/app/versione.json", [folder, key](const httplib::Request &, httplib::Response &res) {
        const std::optional<std::string> text = readFile(folder / "versione.json", 256 * 1024);
        std::optional<Json> feed = text ? parseJson(*text) : std::nullopt;
        if (!feed) {
            res.status = 404;
            return;
        }
        // Signs the archive the "linux" member names when it is one of the folder's.
        Json *platform = feed->is_object() && feed->contains("linux") ? &(*feed)["linux"] : nullptr;
        const std::optional<std::string> url = platform ? field::string(*platform, "url") : std::nullopt;
        const std::string prefix = "/app/";
        const std::optional<std::string> pem = key.empty() ? std::nullopt : readFile(key, 4096);
        const std::optional<std::string> seed = pem ? updateSeed(*pem) : std::nullopt;
        if (url && seed && !platform->contains("firma") && url->rfind(prefix, 0) == 0 &&
            std::regex_match(url->substr(prefix.size()), archiveName)) {
            const auto archive = readFile(folder / url->substr(prefix.size()), maxArchive);
            if (archive) (*platform)["firma"] = updateSignature(*seed, *archive);
        }
        res.set_content(feed->dump(), "application/json");
    });
    server.Get(
        R"(/app/([A-Za-z0-9._-]+\.zip))", [folder](const httplib::Request &req, httplib::Response &res) {
            const std::optional<std::string> archive = readFile(folder / req.matches[1].str(), maxArchive);
            if (!archive) {
                res.status = 404;
                return;
            }
            res.set_content(*archive, "application/zip");
        });
}
