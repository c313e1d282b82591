/*
 * Expands two tables of interface strings into one C++ function and one read-only Qt property per
 * row, so a text can't exist for C++ and be absent from the views. The functions are the source:
 * the inline getters of Lingua and Testi keep no text and forward to namespace L at each read. A
 * language change travels as a signal: once the new language is in effect, Lingua::refresh() emits
 * changed, and whoever listens reads again. Texts that need an argument or a key stay out of the
 * tables and reach QML through Lingua's invokable methods.
 */
#pragma once
// The interface language: every visible text is picked here, English first, Italian second. The language
// comes from "lingua" (and, for "auto", the system language); it is kept until the settings are next
// written, so picking a text costs no settings read.
//
// The texts are written once, in the two tables below. From them come the C++ functions (`L::offline()`),
// the properties of `Testi` and so of the views' `L` singleton (L.qml). To add a text, add a row.
#include "Core/Singleton.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// Declared, not included: the one use below is a const reference parameter, for which the compiler
// needs the name alone. Whoever includes this header for its texts is spared the CBOR headers,
// while a source file that builds or reads such a value has to include QCborValue itself.
class QCborValue;

// Qt hands a QML singleton's static create() factory one pointer to each of these two types.
// Pointers need no full definition, so the two names are enough here and the QML engine headers
// stay out of the C++ code that just wants a text.
class QQmlEngine;
class QJSEngine;

#include <optional>

// name, English, Italian (`del` is "delete")
#define LUMETTO_TEXTS(X)                                                                                     \
    X(offline, "Can't reach Lumetto. Check your connection.",                                                \
      "Non riesco a raggiungere Lumetto. Controlla la connessione.")                                         \
    X(message, "Message Lumetto", "Scrivi a Lumetto")                                                        \
    X(tomorrow, "Back tomorrow", "Ci vediamo domani")                                                        \
    X(hello, "hi, I'm Lumetto. short answers, like texting a friend. what's up?",                            \
      "ciao, sono Lumetto. risposte corte, come in chat con un amico. dimmi")                                \
    X(remember, "What I remember", "Cosa ricordo")                                                           \
    X(keep, "I only keep what helps me help you. Remove anything, anytime.",                                 \
      "Tengo solo quello che mi serve per aiutarti. Puoi togliere tutto, quando vuoi.")                      \
    X(nothing, "Nothing yet. I'll remember only what helps.",                                                \
      "Ancora niente. Ricordo solo quello che serve.")                                                       \
    X(deepLabel, "Deep dives", "Approfondimenti")                                                            \
    X(deep, "Go deeper", "Approfondisci")                                                                    \
    X(deepTitle, "Deep dive", "Approfondimento")                                                             \
    X(main, "Main chat", "Chat principale")                                                                  \
    X(back, "Back to chat", "Torna alla chat")                                                               \
    X(attach, "Send a photo or file", "Manda una foto o un file")                                            \
    X(star, "Let the main chat know this", "Fallo sapere alla chat principale")                              \
    X(reply, "Reply", "Rispondi")                                                                            \
    X(copy, "Copy", "Copia")                                                                                 \
    X(forget, "Forget this", "Dimentica")                                                                    \
    X(del, "Delete my chat", "Cancella la chat")                                                             \
    X(confirm, "Delete the whole chat and everything Lumetto remembers about you? This can't be undone.",    \
      "Cancellare tutta la chat e tutto quello che Lumetto ricorda di te? Non si può tornare indietro.")     \
    X(you, "You", "Tu")                                                                                      \
    X(today, "Today", "Oggi")                                                                                \
    X(yesterday, "Yesterday", "Ieri")                                                                        \
    X(more, "tell me more", "dimmi di più")                                                                  \
    X(good, "Good answer", "Risposta utile")                                                                 \
    X(bad, "Bad answer", "Risposta sbagliata")                                                               \
    X(human, "Quick check that you're human", "Controllo veloce: sei umano?")                                \
    X(cancel, "Cancel", "Annulla")                                                                           \
    X(settings, "Settings", "Impostazioni")                                                                  \
    X(checkUpdates, "Check for updates…", "Cerca aggiornamenti…")                                            \
    X(reportBug, "Report a bug…", "Segnala un bug…")                                                         \
    X(unavailable, "Not available right now", "Al momento non disponibile")                                  \
    X(unavailableWhy,                                                                                        \
      "Aulario is still in alpha and its server is off. The chat and the screen helper work as usual.",      \
      "L'Aulario è ancora in alpha e il suo server è spento. La chat e l'aiuto sullo schermo funzionano "  \
      "come sempre.")                                                                                        \
    X(library, "Library", "Libreria")                                                                        \
    X(yourFiles, "Your files", "I tuoi file")                                                                \
    X(tabGeneral, "General", "Generale")                                                                     \
    X(tabShortcuts, "Shortcuts", "Scorciatoie")                                                              \
    X(tabUsage, "Usage", "Utilizzo")                                                                         \
    X(tabBug, "Report a bug", "Segnala un bug")                                                              \
    X(welcomeTitle, "Hi, I'm Lumetto", "Ciao, sono Lumetto")                                                 \
    X(welcomeText,                                                                                           \
      "Short answers, like texting a friend. Ask me anything: I remember only what helps, and you can "      \
      "delete it whenever you want.",                                                                        \
      "Risposte corte, come in chat con un amico. Chiedimi quello che vuoi: ricordo solo quello che "        \
      "serve, e puoi cancellarlo quando vuoi.")                                                              \
    X(welcomeStart, "Let's start", "Iniziamo")                                                               \
    /* screen helper */                                                                                      \
    X(schermoMuto, "Lumetto isn't answering", "Lumetto non risponde")                                        \
    X(schermoNo, "I can't: ", "non ci riesco: ")                                                             \
    X(schermoX11, "I can't see the screen: the screen helper needs an X11 session",                          \
      "non vedo lo schermo: l'aiuto sullo schermo ha bisogno di una sessione X11")                           \
    X(schermoLettura, "the answer can't be read", "la risposta non si legge")                                \
    X(schermoRete, "no connection to the server", "nessuna connessione al server")                           \
    X(schermoTempo, "the server took too long to answer", "il server ci ha messo troppo a rispondere")       \
    X(schermoFoto, "the picture of the screen didn't come out", "la foto dello schermo non è venuta")        \
    X(schermoCieco, "I can see the screen, but not the names of its controls (no accessibility bus)",        \
      "vedo lo schermo, ma non i nomi dei suoi comandi (manca il bus dell'accessibilità)")                   \
    /* Aggiorna: the self-update's alerts (%1 is a version) */                                               \
    X(updCantCheck, "Can't check right now.", "Non riesco a controllare adesso.")                            \
    X(updLatest, "You have the latest version (%1).", "Hai già l'ultima versione (%1).")                     \
    X(updAvailable, "Lumetto %1 is available", "È disponibile Lumetto %1")                                   \
    X(updQuestion, "Do you want to update now? Lumetto will reopen by itself.",                              \
      "Vuoi aggiornare adesso? Lumetto si riapre da solo.")                                                  \
    X(updUpdate, "Update", "Aggiorna")                                                                       \
    X(updLater, "Later", "Più tardi")                                                                        \
    X(updSkip, "Skip this version", "Salta questa versione")                                                 \
    X(updBroken, "The update looks broken, try again later.",                                                \
      "L'aggiornamento sembra rotto, riprova più tardi.")                                                    \
    X(updDownload, "The download didn't work, try again later.",                                             \
      "Il download non è riuscito, riprova più tardi.")                                                      \
    X(updMove, "Install Lumetto with “make install”, then update.",                                          \
      "Installa Lumetto con “make install”, poi aggiorna.")                                                  \
    /* shell: settings window, shortcut, bug report, onboarding */                                           \
    X(appearance, "Appearance", "Aspetto")                                                                   \
    X(likeSystem, "Like the system", "Come il sistema")                                                      \
    X(light, "Light", "Chiaro")                                                                              \
    X(darkMode, "Dark (night mode)", "Scuro (modalità notte)")                                               \
    X(language, "Language", "Lingua")                                                                        \
    X(languageNote,                                                                                          \
      "Lumetto answers in the language you write in; this changes the app's buttons and labels.",            \
      "Lumetto risponde nella lingua in cui gli scrivi; qui cambiano i tasti e le scritte dell'app.")        \
    X(introAgain, "Show the introduction again", "Rivedi l'introduzione")                                    \
    X(openHelper, "Open the screen helper", "Apri l'aiuto sullo schermo")                                    \
    X(pressNew, "press the new shortcut…", "premi la nuova scorciatoia…")                                    \
    X(reset, "Reset", "Ripristina")                                                                          \
    X(shortcutHint, "Use Ctrl, Alt or Super with a letter. Esc cancels.",                                    \
      "Usa Ctrl, Alt o Super insieme a una lettera. Esc annulla.")                                           \
    X(shortcutTaken,                                                                                         \
      "Another program already uses this shortcut, so it does nothing for now. Choose another one, or "      \
      "free it in that program.",                                                                            \
      "Un altro programma usa già questa scorciatoia, quindi per ora non fa niente. Scegline un'altra, "    \
      "o liberala in quel programma.")                                                                       \
    X(shortcutNoGrab,                                                                                        \
      "This desktop doesn't let apps take a shortcut. In the system's keyboard settings, add one that "      \
      "runs: lumetto --toggle",                                                                              \
      "Questo desktop non lascia le scorciatoie alle app. Nelle impostazioni della tastiera del "            \
      "sistema aggiungine una che esegue: lumetto --toggle")                                                 \
    X(sendMessage, "Send a message", "Manda un messaggio")                                                   \
    X(keyReturn, "Return", "Invio")                                                                          \
    X(newLine, "New line", "A capo")                                                                         \
    X(keyAltReturn, "Alt+Return", "Alt+Invio")                                                               \
    X(closeHelper, "Close the screen helper", "Chiudi l'aiuto sullo schermo")                                \
    X(chatToday, "Chat messages today", "Messaggi in chat oggi")                                             \
    X(noLimit, "no limit", "senza limite")                                                                   \
    X(helperSteps, "Screen helper steps today", "Passi dell'aiuto sullo schermo oggi")                       \
    X(lessonsToday, "Aulario lessons today", "Lezioni dell'Aulario oggi")                                    \
    X(usageNote, "In the beta the chat has a daily message limit; it starts again tomorrow.",                \
      "Nella beta la chat ha un numero di messaggi al giorno; domani si riparte.")                           \
    X(bugPrompt, "What went wrong? It goes straight to the person who makes Lumetto.",                       \
      "Cosa non va? Arriva dritto a chi fa Lumetto.")                                                        \
    X(bugPhoto, "Attach a picture of Lumetto's window", "Allega una foto della finestra di Lumetto")         \
    X(send, "Send", "Manda")                                                                                 \
    X(sending, "sending…", "mando…")                                                                         \
    X(bugThanks, "Thanks! It arrived.", "Grazie! È arrivato.")                                               \
    X(bugFailed, "It didn't go through, try again in a moment.", "Non è partito, riprova tra poco.")         \
    X(skip, "Skip", "Salta")                                                                                 \
    X(next, "Next", "Avanti")                                                                                \
    X(clickHere, "Click here", "Clicca qui")                                                                 \
    X(helpTitle, "I help you on your screen", "Ti aiuto sul tuo schermo")                                    \
    X(helpOpening, "From any app press ", "Da qualunque app premi ")                                         \
    X(helpRest,                                                                                              \
      ", tell me what you want to do (\"how do I export a PDF?\") and I'll light up where to click, "        \
      "one step at a time.",                                                                                 \
      ", dimmi cosa vuoi fare («come esporto un PDF?») e ti illumino dove cliccare, un passo alla "        \
      "volta.")                                                                                              \
    X(helpNote,                                                                                              \
      "To see the screen the helper needs an X11 session (Xorg) and the desktop's accessibility on; it "     \
      "only looks when you ask.",                                                                            \
      "Per vedere lo schermo l'aiuto ha bisogno di una sessione X11 (Xorg) e dell'accessibilità del "       \
      "desktop attiva; guarda solo quando glielo chiedi.")                                                   \
    X(yoursTitle, "Make it yours", "Fallo tuo")                                                              \
    X(yoursText,                                                                                             \
      "In the settings (Ctrl+, or the gear in the sidebar): night mode, language, the shortcut, "            \
      "today's usage, and \"Report a bug\" if something goes wrong. Aulario α is the study space: it's "    \
      "still in alpha.",                                                                                     \
      "Nelle impostazioni (Ctrl+, o l'ingranaggio nella barra): modalità notte, lingua, la "                \
      "scorciatoia, l'utilizzo di oggi e «Segnala un bug» se qualcosa non va. Aulario α è lo spazio "    \
      "per studiare: è ancora in alpha.")                                                                    \
    /* the chat window */                                                                                    \
    X(words, "words", "parole")                                                                              \
    X(wholeMessage, "Whole message", "Messaggio intero")                                                     \
    /* Lezione: the lesson session's lines, chips and input hints */                                         \
    X(lezCiao, "hi! what do you want to understand today?", "ciao! cosa vuoi capire oggi?")                  \
    X(lezTeLoDisegno, "shall I draw it for you?", "te lo disegno?")                                          \
    X(lezQuandoVuoi, "ok, whenever you want", "ok, quando vuoi")                                             \
    X(lezAdesso, "what do you want to understand now?", "cosa vuoi capire adesso?")                          \
    X(lezCapire, "what do you want to understand?", "cosa vuoi capire?")                                     \
    X(lezSi, "yes, draw it", "sì, disegnamelo")                                                              \
    X(lezNo, "no, never mind", "no, lascia stare")                                                           \
    X(lezAvanti, "next →", "avanti →")                                                                       \
    X(lezNonLoSo, "I don't know", "non lo so")                                                               \
    X(lezSalta, "skip", "salta")                                                                             \
    X(lezNuova, "new question", "nuova domanda")                                                             \
    X(lezSuggAvanti, "a question about this step… (or next)", "una domanda su questo passo… (o avanti)")     \
    X(lezSuggCodice, "write the answer (the code editor is in the web lab)",                                 \
      "scrivi la risposta (l'editor di codice è nel lab web)")                                               \
    X(lezSuggRisposta, "write your answer…", "scrivi la tua risposta…")                                      \
    X(lezSuggDisegno, "draw it from memory on the sheet, then «send the drawing»",                           \
      "disegna a memoria sul foglio, poi «manda il disegno»")                                                \
    /* the notebook: notes editor and assistant */                                                           \
    X(appuntiTutti, "on all your notes", "su tutti gli appunti")                                             \
    X(appuntiSelezione, "on the selection", "sulla selezione")                                               \
    X(azioneCorreggi, "margin notes", "correggi a margine")                                                  \
    X(azioneCompleta, "complete", "completa")                                                                \
    X(azioneFlashcard, "make flashcards", "fai flashcard")                                                   \
    X(appuntiLegge, "Lumetto is reading your notes…", "Lumetto legge i tuoi appunti…")                       \
    X(noteMargine, "Margin notes", "Note a margine")                                                         \
    X(propostaChiudi, "close", "chiudi")                                                                     \
    X(propostaAggiunta, "Lumetto suggests adding", "Lumetto propone di aggiungere")                          \
    X(propostaInserisci, "insert", "inserisci")                                                              \
    X(propostaScarta, "discard", "scarta")                                                                   \
    X(propostaCarte, "add to notes", "aggiungi agli appunti")                                                \
    X(ortografiaNiente, "No suggestions", "Nessun suggerimento")                                             \
    /* attachments and voice notes */                                                                        \
    X(couldntOpen, "I couldn't open that file.", "Non riesco ad aprire questo file.")                        \
    X(canRead, "I can read PDF, Word (.docx), PowerPoint (.pptx) and text or code files.",                   \
      "Leggo PDF, Word (.docx), PowerPoint (.pptx) e file di testo o codice.")                               \
    X(pdfNoText, "That PDF has no text I can read (maybe it's a scan): send a photo of the page instead.",   \
      "Questo PDF non ha testo leggibile (forse è una scansione): mandami una foto della pagina.")           \
    X(fileNoText, "That file has no text I can read.", "Questo file non ha testo leggibile.")                \
    X(attachFilter, "Pictures and documents", "Immagini e documenti")                                        \
    X(cantHear,                                                                                              \
      "I can't hear you: check that a microphone is connected and turned on in your computer's "             \
      "sound settings.",                                                                                     \
      "Non riesco ad ascoltarti: controlla nelle impostazioni audio del computer che un microfono sia "      \
      "collegato e attivo.")                                                                                 \
    X(noAac,                                                                                                 \
      "I can't record voice notes here: this computer has no AAC audio encoder (GStreamer's "                \
      "\"bad\" plugins).",                                                                                   \
      "Qui non riesco a registrare vocali: su questo computer manca il codificatore audio AAC (i plugin "    \
      "\"bad\" di GStreamer).")                                                                              \
    X(cancelRecording, "Cancel the recording", "Annulla la registrazione")                                   \
    /* the screen helper's panel */                                                                          \
    X(pannelloCampo, "ask anything, or what you want to do on your computer",                                \
      "chiedi qualcosa, o cosa vuoi fare sul computer")                                                      \
    X(chiudiPannello, "close (esc or ", "chiudi (esc o ")                                                    \
    X(chipFatto, "done", "fatto")                                                                            \
    X(chipNonTrovo, "can't find it", "non lo trovo")                                                         \
    X(chipNuova, "new", "nuova")                                                                             \
    /* the study sidebar, the files panel and lesson sources */                                              \
    X(nonSiAllega, "Can't attach: ", "Non si allega: ")                                                      \
    X(nuovoMenu, "New", "Nuovo")                                                                             \
    X(nuovaLezione, "Lesson", "Lezione")                                                                     \
    X(nuoviAppunti, "Notes", "Appunti")                                                                      \
    X(nuovoCodice, "Code", "Codice")                                                                         \
    X(recenti, "Recent", "Recenti")                                                                          \
    X(daRipassare, "Review today", "Da ripassare oggi")                                                      \
    X(cosaSai, "What you know", "Cosa sai")                                                                  \
    X(apriFinder, "Show the files panel", "Mostra il pannello dei file")                                     \
    X(finderVuoto, "nothing yet", "ancora vuoto")                                                            \
    X(finderTrascina, "drag a file into the lesson to use it as a source",                                   \
      "trascina un file nella lezione per usarlo come fonte")                                                \
    X(fonteLezione, "lesson source", "fonte della lezione")                                                  \
    X(finderApri, "Open", "Apri")                                                                            \
    X(usaComeBase, "Use as base for a lesson", "Usa come base per una lezione")                              \
    X(allegaLezione, "Attach to the lesson", "Allega alla lezione")                                          \
    /* the study tab: lesson screen and workspace column */                                                  \
    X(lavagnaVuota, "the board fills up when the lesson starts",                                             \
      "la lavagna si riempie quando inizia la lezione")                                                      \
    X(lezSalva, "save", "salva")                                                                             \
    X(lezMandaDisegno, "send the drawing", "manda il disegno")                                               \
    X(lezCancella, "clear", "cancella")                                                                      \
    X(colEsegui, "run", "esegui")                                                                            \
    X(colSoloDue, "▶ only Python and JavaScript, for now", "▶ solo Python e JavaScript, per ora")            \
    X(colTogli, "detach", "togli")                                                                           \
    X(colParteDa, "the lesson starts from this file", "la lezione parte da questo file")                     \
    X(colElimina, "delete", "elimina")                                                                       \
    X(colStudiamo, "What are we studying?", "Cosa studiamo?")                                                \
    X(colChiedi,                                                                                             \
      "Ask for a lesson on anything, even an exercise. Notes and code live right here, in folders by "       \
      "topic.",                                                                                              \
      "Chiedi una lezione su qualsiasi cosa, anche un esercizio. Appunti e codice stanno qui accanto, in "   \
      "cartelle per argomento.")                                                                             \
    X(colEsempio, "e.g. how the heart works, exercise 26…", "es. come funziona il cuore, esercizio 26…")     \
    X(colSpiega, "explain it", "spiegamelo")

// name, the one text of both languages: names, marks and words that are not translated
#define LUMETTO_FIXED_TEXTS(X)                                                                               \
    X(lumetto, "Lumetto")                                                                                    \
    X(aulario, "Aulario")                                                                                    \
    X(chatTab, "Chat")                                                                                       \
    X(home, "Home")                                                                                          \
    X(hide, "nascondi")                                                                                      \
    X(alphaBadge, "ALPHA")                                                                                   \
    X(betaBadge, "BETA")                                                                                     \
    X(alphaMark, "α")                                                                                        \
    X(nessunoSchermo, "nessuno schermo") /* screen helper */                                                 \
    X(updOk, "OK")                                                                                           \
    /* shell: settings window */                                                                             \
    X(italiano, "Italiano")                                                                                  \
    X(english, "English")                                                                                    \
    X(keyEsc, "Esc")                                                                                         \
    /* Lezione: busy texts, notices and progress, Italian in both languages */                               \
    X(erroreLab, "errore del lab")                                                                           \
    X(lezErrore, "errore: ")                                                                                 \
    X(lezPrepara, "prepara la lezione e disegna la prima vignetta…")                                         \
    X(lezStaDisegnando, "lumetto sta disegnando…")                                                           \
    X(lezGuardo, "guardo se il disegno si capisce…")                                                         \
    X(lezGuardaDisegno, "lumetto guarda il tuo disegno…")                                                    \
    X(lezPrimaChiedi, "prima chiedimi qualcosa e iniziamo una lezione: poi guardo cosa disegni")             \
    X(lezMioDisegno, "✏️ guarda il mio disegno")                                                         \
    X(lezNonMandato, "non sono riuscito a mandare il disegno")                                               \
    X(lezFinita, "lezione finita")                                                                           \
    X(lezRipasso, "ripasso")                                                                                 \
    X(lezPasso, "passo %1 di %2")                                                                            \
    X(lezAMemoria, "a memoria: ")                                                                            \
    X(lezSalvaCome, "Salva nel quaderno come:")                                                              \
    X(lezSalvata, "salvata nel quaderno: ")                                                                  \
    X(lezNonSalvata, "non salvata: ")                                                                        \
    X(lezDalQuaderno, "dal quaderno")                                                                        \
    /* the notebook: status words, prompts and confirmations, Italian in both languages */                   \
    X(qInAttesa, "…")                                                                                        \
    X(qSalvato, "salvato")                                                                                   \
    X(qNonSalvato, "non salvato: ")                                                                          \
    X(qNonSiApre, "non si apre")                                                                             \
    X(qNonRiuscito, "non ci sono riuscito: ")                                                                \
    X(qIllegibile, "risposta illeggibile")                                                                   \
    X(qNomeFile, "Nome del file")                                                                            \
    X(qSuggerimento, "puoi usare una cartella, es. ")                                                        \
    X(qEsempioCodice, "java/Main.java — l'estensione dice il linguaggio")                                    \
    X(qEsempioAppunti, "storia/rivoluzione.md")                                                              \
    X(qEliminare, "Eliminare «%1»?")                                                                         \
    X(qIrreversibile, "Non si può annullare.")                                                               \
    X(qElimina, "Elimina")                                                                                   \
    X(qAnnulla, "Annulla")                                                                                   \
    X(qLezione, "Lezione")                                                                                   \
    X(qFlashcard, "%1 flashcard")                                                                            \
    X(qPartaDa, "la lezione parte da «%1»")                                                                  \
    X(qProssima, "«%1» vale dalla prossima lezione")                                                         \
    X(qRipassoEsame, "ripasso per l'esame su %1: %2")                                                        \
    X(qGiuste, "%1 · %2/%3 giuste")                                                                          \
    /* the code screen */                                                                                    \
    X(eseguo, "eseguo…")                                                                                     \
    X(nessunOutput, "(nessun output)")                                                                       \
    /* the lesson screen */                                                                                  \
    X(lezSalvaTip, "salva nel quaderno")                                                                     \
    X(lezAnnullaTip, "cancella l'ultimo tratto")                                                             \
    X(lezIndietro, "↶")

namespace L {

// A bool can tell two languages apart and no more, which matches the two text columns of
// LUMETTO_TEXTS. A third language would need a wider type here and in the `it` properties of
// Lingua and Testi, besides a third text in each row of that table.
bool it();
// The two parameters have the same type, so the compiler can't notice them swapped: keep the order
// of the tables, English and then Italian. Both arguments are evaluated before the call, whatever
// the language, so an expression passed here runs even when its text is not the one wanted.
QString s(const QString &en, const QString &it);

// For tests: the system language code to use in place of the real locale's (nullopt: the real one).
void setSystemLanguage(std::optional<QString> code);

// Turns a row into a declaration and drops its texts: X(reply, "Reply", "Rispondi") gives `QString
// reply();`. The `...` takes whatever follows the name, so the same macro fits the rows with two
// texts and those with one, such as X(home, "Home"). A long text is split into adjacent literals
// with no comma between them, which the compiler joins. A stray comma there would make an extra
// argument, and the `...` would accept it without a word. The name has to be a legal C++
// identifier, hence `del`, as `delete` is a keyword.
#define LUMETTO_TEXT_FUNCTION(name, ...) QString name();
// Row names from both tables land in this one namespace, next to the functions written by hand. A
// row called `starters`, `notice` or `state` would differ from the function of that name in its
// return type alone, which C++ rejects. Notes between rows are block comments for a reason: a `//`
// would run on through the backslash at the line's end and swallow the rows after it. Both tables
// stay defined after this header, unlike the helper macros, so a file that includes it can expand
// them again.
LUMETTO_TEXTS(LUMETTO_TEXT_FUNCTION)
LUMETTO_FIXED_TEXTS(LUMETTO_TEXT_FUNCTION)
#undef LUMETTO_TEXT_FUNCTION

// The notice texts by the chat server's error code, the activity labels by assistant state, the
// conversation starters: constant tables, one per language.
const QHash<QString, QString> &notice();
// The notice of a code read from parsed JSON, or null for any other value: the code is compared where
// it lies, without making a string of it, and the text is the table's own.
const QString *notice(const QCborValue &code);
// The reference is to the table of the language in use at the time of the call. Don't keep it
// across a language change: since there is one constant table per language, a kept reference would
// go on giving the former language's labels. Call again after Lingua's changed signal. To look up
// a word use value(), which gives a null string for a word that is not there.
const QHash<QString, QString> &state();
// A list and not a single text, so it can't be a table row: LUMETTO_TEXT_FUNCTION declares
// functions that return one QString. The rule on kept references is the same as for the two
// hashes. A copy costs little, because QStringList shares its data until one side is modified, and
// the getters of Lingua and Testi rely on that to return it by value.
const QStringList &starters();

// This function and the two after it take an argument, so they can't come from the tables, whose
// rows become functions without parameters, nor be properties, since a property's READ function is
// called without arguments. They are written by hand, and views get them from the invokable
// methods of Lingua. A new text of this kind needs three things: a declaration here, its
// definition, and a forwarding method in Lingua.
QString limit(qint64 n);
QString left(qint64 n);
// The title is an argument, while the table texts with a variable part, such as updAvailable, are
// returned with their %1 still in place for the caller to fill. Both ways are in use in this
// header, so look at which one a text follows before calling arg() on it.
QString deepHello(const QString &title);

} // namespace L

// The language's one change signal, for C++ readers and for QML as the singleton "Lingua" (L.qml reads
// it so that its functions follow the language).
class Lingua : public QObject, public Singleton<Lingua> {
    Q_OBJECT
    QML_NAMED_ELEMENT(Lingua)
    QML_SINGLETON

    Q_PROPERTY(bool it READ it NOTIFY changed)
    Q_PROPERTY(QStringList starters READ starters NOTIFY changed)

public:
    // The `L::` is needed. Inside the class a bare `it()` would find this very method and call
    // itself without end. Nothing is stored in the object, so there is no second copy of the
    // language that could disagree with the one namespace L uses.
    bool it() const { return L::it(); }
    // Copies the list out of the reference that L::starters() returns. QML thus holds its own
    // value and not a reference into a table, so a list it has already read stays as it was when
    // the language changes. The new one arrives when changed makes the binding read the property
    // again.
    QStringList starters() const { return L::starters(); }

    // A method call has no NOTIFY signal, so a binding that just calls `Lingua.limit(n)` runs
    // again when `n` changes but not when the language does. To follow the language, the same
    // expression must also read a notifying property, such as `Lingua.it`. The number comes from
    // JavaScript as a double, so whole numbers are exact up to 2^53, well short of the range of
    // qint64.
    Q_INVOKABLE QString limit(qint64 n) const { return L::limit(n); }
    // QML can't call free functions of a C++ namespace, which is why such one-line forwards exist.
    // They are const and touch no member, so they may be called in any order and as often as
    // bindings like. As with limit(), the text doesn't follow the language unless the binding also
    // reads a notifying property.
    Q_INVOKABLE QString left(qint64 n) const { return L::left(n); }
    // When a view passes a property as the title, the binding already follows that property, and a
    // renamed title gives a new text with no further work. The language is the one input that the
    // QML engine can't see here, so it needs the extra read of a notifying property described at
    // limit().
    Q_INVOKABLE QString deepHello(const QString &title) const { return L::deepHello(title); }
    // Calling L::notice() without arguments picks the overload that returns the whole table, and
    // value() then looks the code up without adding anything to it. A code that the table lacks
    // gives a null QString, which QML sees as an empty string. That is false in a JavaScript
    // condition, so a view can write `Lingua.notice(code) || other`. The C++ overload for parsed
    // values reports the same case with a null pointer, which must be checked before it is read.
    Q_INVOKABLE QString notice(const QString &code) const { return L::notice().value(code); }
    // The word must match its key exactly, capitals included, since QHash compares QString keys as
    // they are. An unknown word gives an empty text in QML and no error, so a misspelt or new
    // state shows up as a missing label. When a state is added, add its label to the table of both
    // languages, or it will be blank in one of them.
    Q_INVOKABLE QString state(const QString &word) const { return L::state().value(word); }

    // Tells every reader that the language may have changed (the setting, or the system language).
    void refresh() { emit changed(); }

signals:
    // Carries no value: receivers read the language or their texts again. refresh() emits it
    // without comparing old and new, so a receiver must cope with a signal after which nothing
    // differs. Receivers connected directly run inside refresh(), before it returns, and bindings
    // read their texts again at that point. The new language must therefore be in effect before
    // refresh() is called, or they would pick up the old texts and get no second signal to put
    // that right.
    void changed();

private:
    // The constructor below is private, and the base template, which is a class of its own, has no
    // more access to it than a stranger would. Without this line code in Singleton<Lingua> that
    // creates the object would not compile.
    friend Singleton<Lingua>;
    // Private so that outside code can't make a second Lingua. Signals belong to an object and not
    // to a class: with two of them, refresh() on one would leave the readers connected to the
    // other showing the old language. It also means that the QML engine can't construct the object
    // by itself and has to be given the existing one.
    Lingua();
};

// Every text of the tables as a property that notifies when the language changes: the root of the views'
// `L` singleton (L.qml), one per engine.
#define LUMETTO_TEXT_PROPERTY(name, ...) Q_PROPERTY(QString name READ name NOTIFY changed)
// Writes the READ function that LUMETTO_TEXT_PROPERTY names. For the row `reply` it gives `QString
// reply() const { return L::reply(); }`. Member and namespace function share their name, so the
// `L::` is what keeps the member from calling itself. The text is asked for at each read and not
// kept, so a read that follows a language change can't return a stale text. The property and its
// reader are made from the same row, so neither can be left behind when a row is added or removed.
#define LUMETTO_TEXT_READER(name, ...)                                                                       \
    QString name() const { return L::name(); }

// Texts are properties here, and not invokable methods, because QML bindings track properties: a
// label bound to `reply` is read again when changed is emitted, with no extra read as in Lingua's
// methods. No property has a WRITE function, so a view can't overwrite a text. The fixed texts get
// the same NOTIFY signal although they don't vary, so giving one a translation, by moving its row
// to the other table, changes nothing for its users. moc expands the macros itself, so the tables
// and both helper macros must be defined above the class.
class Testi : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool it READ it NOTIFY changed)
    Q_PROPERTY(QStringList starters READ starters NOTIFY changed)
    LUMETTO_TEXTS(LUMETTO_TEXT_PROPERTY)
    LUMETTO_FIXED_TEXTS(LUMETTO_TEXT_PROPERTY)

public:
    // The default for the parent matters: QML creates elements without constructor arguments, so a
    // type registered with QML_ELEMENT must be constructible that way. When a parent is given, the
    // usual QObject ownership holds and the parent deletes this object. `explicit` stops a plain
    // QObject pointer from turning into a Testi by an implicit conversion.
    explicit Testi(QObject *parent = nullptr);

    // Asks the same function as Lingua::it(), so the two can't give different answers at the same
    // moment, however many Testi objects there are. As there, the qualified call avoids endless
    // recursion.
    bool it() const { return L::it(); }
    // Written by hand, with its Q_PROPERTY, because the table macros make QString members only.
    // Anything else of another type that the views should read as a property needs the same pair
    // of lines: the property with NOTIFY changed and a getter that forwards to namespace L.
    QStringList starters() const { return L::starters(); }
    // The readers are defined inside the class, so a row name used twice, even once in each table,
    // is a compile error here. So is a row called `changed`, `it` or `starters`, as those members
    // exist already. Texts with markers come back unfilled: lezPasso is "passo %1 di %2", and
    // arg(2).arg(5) makes it "passo 2 di 5". When a value is free text, such as a file name in
    // qFlashcard's neighbours, pass the values in one arg(a, b) call, because chained calls would
    // also replace a %2 found inside the first value.
    LUMETTO_TEXTS(LUMETTO_TEXT_READER)
    LUMETTO_FIXED_TEXTS(LUMETTO_TEXT_READER)

signals:
    // NOTIFY has to name a signal of the class itself or of a base class, so the properties above
    // can't point at Lingua's. Bindings on a Testi listen to this signal on that one object. A
    // language change therefore reaches the views when it is emitted here too, on the Testi of
    // each engine, and not by Lingua's signal alone. One signal serves the whole set, so one
    // emission makes every bound text be read again.
    void changed();
};

#undef LUMETTO_TEXT_PROPERTY
#undef LUMETTO_TEXT_READER
