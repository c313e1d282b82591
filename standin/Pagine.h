#pragma once
// The lab's two web pages. GET /ide is the code editor page: an editor area, apri(text, lang) and esegui()
// for the app, and the "lumetto" message handler (when the app gives the page one) told "pronto", each
// edit, a click on its run button and each run's "output" and "errore"; JavaScript runs in a worker of the
// page with a time limit, Python is answered with a "not available here" error. GET /libreria shows the
// cookies its request carried and links to a second page, /libreria/scaffale, which links back.
// The lab also hands each client a session cookie, "lab", on API answers to requests that carry none,
// as a real lab's sign-in would.
#include <httplib.h>

void installPagine(httplib::Server &server);
