#pragma once
// The install folder that `cmake --install` makes (bin/lumetto, the desktop entry and icon, and a
// manifest naming the application id and version), and the checks on an update archive of one: its
// Ed25519 signature, its entries and its manifest, and the unpacking. Nothing here trusts the archive
// before its signature has been checked against the key of this build.
#include <QByteArray>
#include <QString>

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
// Unpacks an archive that esamina() accepted into the empty folder `dentro`; false on any failure.
bool estrai(const QString &zip, const QString &dentro);

} // namespace Installazione
