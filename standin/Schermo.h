#pragma once
// The screen-helper endpoints: POST /api/smista (is this text a request about the screen?) and
// POST /api/schermo (one step of a guided task). A step points at the control whose label the text
// names among the posted labels; a guided task ends after "fatto" or after two steps.
#include "Checks.h"
#include "JsonFields.h"

#include <httplib.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class SchermoRoutes {
public:
    // Every `checkEvery`-th step without a token needs a human check (tokens from `tokens`); every
    // `failEvery`-th step fails with an error. 0: never.
    SchermoRoutes(HumanCheck &tokens, int checkEvery, int failEvery);

    void install(httplib::Server &server);

    // The answer to one step body; the status goes to `status`. Public for the benchmarks and tests.
    Json step(const Json &body, int &status);
    static bool aboutTheScreen(const std::string &said);

private:
    struct Task {
        int steps = 0;
    };

    HumanCheck &m_tokens;
    const int m_checkEvery;
    const int m_failEvery;
    std::mutex m_mutex;
    std::map<std::string, Task> m_tasks;
    std::int64_t m_nextId = 1;
    int m_unchecked = 0;
    int m_steps = 0;
};
