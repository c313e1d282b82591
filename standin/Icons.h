#pragma once
// The sketch icons at the path the app fetches them from on the icon CDN
// (/npm/lucide-static@0.460.0/icons/<name>.svg), served from the fixed folder of vendored icons
// (standin/icons). Only names of that folder's files are served; nothing of the URL becomes a path.
#include <httplib.h>

void installIcons(httplib::Server &server);
