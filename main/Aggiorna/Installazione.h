#pragma once
// The install folder that `cmake --install` makes (bin/lumetto, the desktop entry and icon, and a
// manifest naming the application id and version), and the checks on an update archive of one: its
// Ed25519 signature, its entries and its manifest, and the unpacking. Nothing here trusts the archive
// before its signature has been checked against the key of this build. Then the swap of the unpacked
// folder with the install folder, and its recovery when a kill or a power loss cut it short.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace Installazione {

// The application id, in the manifest and in the desktop entry's name.
QString id();
// The manifest's and the executable's paths inside an install folder.
inline constexpr char manifestoNome[] = "manifest.json";
inline constexpr char eseguibileNome[] = "bin/lumetto";
// Caps on an archive: its size on disk, the bytes it unpacks to and its entries.
inline constexpr qint64 massimo = qint64(1) << 30;
inline constexpr qint64 voci = 20000;

struct Manifesto {
    QString id;
    QString versione;
};
std::optional<Manifesto> leggiManifesto(const QByteArray &json);

// The install folder holding the running program (the folder above bin/ whose manifest names this
// application), or empty when the program runs from elsewhere (a build tree).
QString cartella();
// The running version: the install folder's manifest when there is one, else this build's version.
QString attuale(const QString &cartella);

// True when `firma` is the Ed25519 signature of the file's bytes by `chiave` (32 bytes).
bool firmaValida(const QString &file, const QByteArray &firma, const QByteArray &chiave);

// The manifest of an archive whose every entry is safe to unpack: a relative path with no "." or ".."
// piece, a plain file or folder (no link, no device), within the caps, and holding bin/lumetto.
// Nothing when the archive is unreadable or any entry fails.
std::optional<Manifesto> esamina(const QString &zip);
// Unpacks an archive that esamina() accepted into the empty folder `dentro`, each entry no larger than
// it declares, and makes it durable on disk; false on any failure.
bool estrai(const QString &zip, const QString &dentro);

// A complete install folder: a manifest naming this application and an executable bin/lumetto.
bool completa(const QString &folder);

// The swap, beside the install folder CUR: the unpacked folder is first renamed CUR.nuova, then exchanged
// with CUR in one step (renameat2 RENAME_EXCHANGE), and what then sits at CUR.nuova, the old folder, is
// removed. Where the file system has no exchange, two renames: CUR to CUR.vecchia, CUR.nuova to CUR; a
// kill between them leaves no CUR, and ripristina() finishes the swap. The relaunch script runs it as
// `lumetto --installa-aggiornamento CUR NEW`, and `lumetto --installa-aggiornamento CUR` recovers only.
inline constexpr char opzioneScambio[] = "--installa-aggiornamento";
inline constexpr char suffissoNuova[] = ".nuova";
inline constexpr char suffissoVecchia[] = ".vecchia";
struct Scambio {
    bool dueNomi = false;            // tests: the two renames of file systems without an exchange
    std::function<bool()> traIPassi; // tests: runs between the two steps; false stops there, as a kill would
};
// True when CUR holds the new folder; otherwise CUR is as it was (or recovered) and NEW is removed.
bool scambia(const QString &cur, const QString &nuova, const Scambio &come = {});
// Undoes what a cut swap left: with CUR complete, removes CUR.nuova and CUR.vecchia; with no CUR, moves
// the complete one of them in (CUR.nuova first, the update having been checked whole). True when CUR is
// then complete. Costs two lstat calls and the manifest's read when nothing was left.
bool ripristina(const QString &cur);
// The program's first step, before anything else: the swap's own run ends here with its exit code;
// any other run first recovers the install folder it runs from (and, started from the folder a cut
// swap left in place of a missing install folder, moves that back and runs the program there).
std::optional<int> avvio(int argc, char **argv);

} // namespace Installazione
