#pragma once
// The app's update feed and archives, from a folder the developer (or a test) fills: GET
// /app/versione.json answers the folder's "versione.json" with the signature of the archive its "linux"
// member names added as "firma"; GET /app/<name>.zip serves that file of the folder. The signing key is a
// run setting (an Ed25519 private key in PEM, as `openssl genpkey -algorithm ed25519` writes it); without
// one the feed carries no signature. Both are read on every request, so a test can change them between
// checks. Only plain file names of the folder are served; nothing of the URL becomes a path otherwise.
#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>

// The 32-byte seed of a PEM Ed25519 private key, or nothing.
std::optional<std::string> updateSeed(const std::string &pem);
// The Base64 Ed25519 signature of `bytes` by the key with that seed.
std::string updateSignature(const std::string &seed, const std::string &bytes);

void installUpdates(httplib::Server &server, std::filesystem::path folder, std::filesystem::path key);
