/*
 * Loads a folder of SVG files into memory and answers icon requests from that map.
 */
#include "Icons.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Every .svg file of the folder, read once: name (without ".svg") → bytes.
std::map<std::string, std::string> readFolder(const std::filesystem::path &folder) {
    std::map<std::string, std::string> icons;
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, and every icon is then a 404.
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        icons.emplace(entry.path().stem().string(), bytes.str());
    }
    return icons;
}

} // namespace

void installIcons(httplib::Server &server) {
    // Static, so the handler can use it without a capture and it lives as long as the process;
    // files added later are not seen.
    static const std::map<std::string, std::string> icons = readFolder(LUMETTO_STANDIN_ICONS);
    server.Get(R"(/npm/lucide-static@0\.460\.0/icons/([a-z0-9-]+)\.svg)",
               [](const httplib::Request &req, httplib::Response &res) {
                   const auto it = icons.find(req.matches[1].str());
                   if (it == icons.end()) {
                       res.status = 404; // the error handler writes the body
                       return;
                   }
                   res.set_content(it->second, "image/svg+xml");
               });
}
