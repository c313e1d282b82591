#pragma once
// The human-check widget script served at /turnstile/v0/api.js. It stands in for the vendor's widget: it
// defines turnstile.render(target, options), draws an "I'm human" check box, and when the box is ticked
// asks this stand-in for a token (POST /turnstile/token) and hands it to options.callback. Once loaded it
// calls the page's function named by the script address's "onload" query, as the vendor's script does.
#include <string_view>

std::string_view widgetScript();
