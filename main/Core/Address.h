#pragma once
// Server addresses from their chains, read once when a session is made: an environment variable that is
// set (even to an empty value) wins over a user-defaults string that is present, which wins over
// whatever comes next in the chain.
#include <QString>

namespace Address {

// The built-in chat server address (a build setting).
QString builtIn();
// One link of a chain: the environment variable `env` when set, else the "user defaults" string `key`
// when present, else `next`.
QString chain(const char *env, const QString &key, const QString &next);
// The chat server: LUMETTO_SERVER, the "server" default, the built-in address.
QString chatServer();

} // namespace Address
