#include "Aggiorna/Installazione.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <memory>

namespace Installazione {

QString id() { return QStringLiteral(LUMETTO_APP_ID); }

std::optional<Manifesto> leggiManifesto(const QByteArray &json) {
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    const QJsonValue i = o.value(QLatin1String("id")), v = o.value(QLatin1String("versione"));
    if (!i.isString() || !v.isString()) return std::nullopt;
    return Manifesto{i.toString(), v.toString()};
}

namespace {

std::optional<Manifesto> manifestoIn(const QString &folder) {
    QFile f(QDir(folder).filePath(QLatin1String(manifestoNome)));
    if (f.size() > 64 * 1024 || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    return leggiManifesto(f.readAll());
}

struct ZipChiudi {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipChiudi>;
struct FileChiudi {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

Zip apri(const QString &path) {
    int err = 0;
    return Zip(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
}

// A relative path whose pieces are all names: no leading "/", no "." or ".." and no empty piece
// (a folder entry ends in one "/").
bool nomeSicuro(QString name, bool cartella) {
    if (cartella) name.chop(1);
    if (name.isEmpty() || name.contains(QLatin1Char('\\'))) return false;
    const QStringList pieces = name.split(QLatin1Char('/'));
    for (const QString &p : pieces)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..")) return false;
    return true;
}

// The Unix mode an entry carries, when it was made on Unix.
std::optional<mode_t> modo(zip_t *z, zip_uint64_t i) {
    zip_uint8_t os = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(z, i, 0, &os, &attr) != 0) return std::nullopt;
    if (os != ZIP_OPSYS_UNIX) return mode_t(0);
    return mode_t(attr >> 16);
}

struct Voce {
    QString nome;
    bool cartella;
    mode_t modo;
    zip_uint64_t dimensione;
};

// The entry, when it is safe to unpack.
std::optional<Voce> voce(zip_t *z, zip_uint64_t i) {
    zip_stat_t st;
    if (zip_stat_index(z, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    const QString nome = QString::fromUtf8(st.name);
    const std::optional<mode_t> m = modo(z, i);
    if (!m) return std::nullopt;
    const mode_t tipo = *m & S_IFMT;
    const bool cartella = nome.endsWith(QLatin1Char('/'));
    if (tipo != 0 && tipo != (cartella ? S_IFDIR : S_IFREG)) return std::nullopt; // links, devices, fifos
    if (!nomeSicuro(nome, cartella) || (cartella && st.size != 0)) return std::nullopt;
    return Voce{nome, cartella, *m & 0777, st.size};
}

} // namespace

QString cartella() {
    const QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1String("/.."));
    const std::optional<Manifesto> m = manifestoIn(folder);
    return m && m->id == id() && QFileInfo(QDir(folder).filePath(QLatin1String(eseguibileNome))).isFile()
               ? folder
               : QString();
}

QString attuale(const QString &cartella) {
    if (cartella.isEmpty()) return QStringLiteral(LUMETTO_VERSION);
    const std::optional<Manifesto> m = manifestoIn(cartella);
    return m ? m->versione : QStringLiteral("0");
}

bool firmaValida(const QString &file, const QByteArray &firma, const QByteArray &chiave) {
    if (firma.size() != crypto_sign_BYTES || chiave.size() != crypto_sign_PUBLICKEYBYTES) return false;
    if (sodium_init() < 0) return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > massimo) return false;
    const qint64 size = f.size();
    const uchar *dati = size > 0 ? f.map(0, size) : reinterpret_cast<const uchar *>("");
    if (!dati) return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(firma.constData()), dati,
                                       static_cast<unsigned long long>(size),
                                       reinterpret_cast<const unsigned char *>(chiave.constData())) == 0;
}

std::optional<Manifesto> esamina(const QString &path) {
    Zip z = apri(path);
    if (!z) return std::nullopt;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    if (n <= 0 || n > voci) return std::nullopt;
    qint64 totale = 0;
    bool eseguibile = false;
    std::optional<zip_uint64_t> manifesto;
    for (zip_uint64_t i = 0; i < zip_uint64_t(n); ++i) {
        const std::optional<Voce> v = voce(z.get(), i);
        if (!v) return std::nullopt;
        totale += qint64(qMin<zip_uint64_t>(v->dimensione, massimo + 1));
        if (totale > massimo) return std::nullopt;
        if (v->nome == QLatin1String(eseguibileNome)) {
            // The relaunch starts it: a file whose Unix mode has an execute bit (an archive made where
            // files have no Unix mode has none).
            if (v->cartella || !(v->modo & 0111)) return std::nullopt;
            eseguibile = true;
        }
        if (v->nome == QLatin1String(manifestoNome)) manifesto = i;
    }
    if (!eseguibile || !manifesto) return std::nullopt;
    zip_stat_t st;
    if (zip_stat_index(z.get(), *manifesto, 0, &st) != 0 || st.size > 64 * 1024) return std::nullopt;
    std::unique_ptr<zip_file_t, FileChiudi> f(zip_fopen_index(z.get(), *manifesto, 0));
    if (!f) return std::nullopt;
    QByteArray json(qsizetype(st.size), Qt::Uninitialized);
    if (zip_fread(f.get(), json.data(), st.size) != zip_int64_t(st.size)) return std::nullopt;
    return leggiManifesto(json);
}

bool estrai(const QString &path, const QString &dentro) {
    Zip z = apri(path);
    if (!z) return false;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    if (n <= 0 || n > voci) return false;
    const QDir root(dentro);
    qint64 scritti = 0;
    QByteArray buf(64 * 1024, Qt::Uninitialized);
    for (zip_uint64_t i = 0; i < zip_uint64_t(n); ++i) {
        const std::optional<Voce> v = voce(z.get(), i); // checked again: this is the archive we write
        if (!v) return false;
        const QString dest = root.filePath(v->nome);
        if (v->cartella) {
            if (!root.mkpath(v->nome)) return false;
            continue;
        }
        if (!root.mkpath(QFileInfo(v->nome).path())) return false;
        std::unique_ptr<zip_file_t, FileChiudi> f(zip_fopen_index(z.get(), i, 0));
        if (!f) return false;
        // A fresh file only: an entry named twice, or anything already there, fails.
        const mode_t perm = (v->modo & 0111) ? 0755 : 0644;
        const int fd = ::open(QFile::encodeName(dest).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perm);
        if (fd < 0) return false;
        QFile out;
        if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return false;
        }
        // libzip reads a deflated entry to the end of its stream, past the size the archive declares
        // for it (which the caps were checked on): the entry ends where it says it does.
        zip_uint64_t letti = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(f.get(), buf.data(), zip_uint64_t(buf.size()));
            if (got < 0) return false; // includes a checksum that does not match
            if (got == 0) break;
            letti += zip_uint64_t(got);
            scritti += got;
            if (letti > v->dimensione || scritti > massimo || out.write(buf.constData(), got) != got)
                return false;
        }
        if (letti != v->dimensione || !out.flush()) return false;
    }
    // On disk before the swap can make it the install folder, a power loss included.
    const int fd = ::open(QFile::encodeName(dentro).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool scritto = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0) ::close(fd);
    return scritto;
}

namespace {

QByteArray nativo(const QString &path) { return QFile::encodeName(path); }

bool esiste(const QString &path) {
    struct stat st;
    return ::lstat(nativo(path).constData(), &st) == 0;
}

void rimuovi(const QString &path) {
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else if (esiste(path))
        QFile::remove(path);
}

// The renames in the folder that holds the install folder reach the disk.
void sincronizza(const QString &sopra) {
    const int fd = ::open(nativo(sopra).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// One swap or recovery at a time per install folder, across processes (a launch while the relaunch
// script swaps waits for it). The lock is on the folder that holds the install folder, so that nothing
// of its own sits beside it; where the file system has no locks, it goes on without one.
class Blocco {
public:
    explicit Blocco(const QString &sopra)
        : m_fd(::open(nativo(sopra).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~Blocco() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Blocco(const Blocco &) = delete;
    Blocco &operator=(const Blocco &) = delete;

private:
    int m_fd;
};

QString pulito(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// ripristina() with the lock held.
bool ripristinaBloccato(const QString &cur) {
    const QString nuova = cur + QLatin1String(suffissoNuova), vecchia = cur + QLatin1String(suffissoVecchia);
    if (!completa(cur)) {
        if (esiste(cur)) return false; // something else sits at the install path: touch nothing
        for (const QString &altra : {nuova, vecchia})
            if (completa(altra) && ::rename(nativo(altra).constData(), nativo(cur).constData()) == 0) break;
        sincronizza(QFileInfo(cur).path());
        if (!completa(cur)) return false;
    }
    rimuovi(nuova);
    rimuovi(vecchia);
    return true;
}

} // namespace

bool completa(const QString &folder) {
    const std::optional<Manifesto> m = manifestoIn(folder);
    struct stat st;
    return m && m->id == id() &&
           ::stat(nativo(QDir(folder).filePath(QLatin1String(eseguibileNome))).constData(), &st) == 0 &&
           S_ISREG(st.st_mode) && (st.st_mode & 0111);
}

bool ripristina(const QString &path) {
    const QString cur = pulito(path);
    if (!esiste(cur + QLatin1String(suffissoNuova)) && !esiste(cur + QLatin1String(suffissoVecchia)))
        return completa(cur);
    Blocco blocco(QFileInfo(cur).path());
    return ripristinaBloccato(cur);
}

bool scambia(const QString &curPath, const QString &nuovaPath, const Scambio &come) {
    const QString cur = pulito(curPath), unpacked = pulito(nuovaPath);
    const QString sopra = QFileInfo(cur).path(), nuova = cur + QLatin1String(suffissoNuova),
                  vecchia = cur + QLatin1String(suffissoVecchia);
    Blocco blocco(sopra);
    // A swap cut short earlier is settled first, which also clears the two names used below.
    if (!ripristinaBloccato(cur) || QFileInfo(unpacked).path() != sopra || !completa(unpacked)) return false;
    if (::rename(nativo(unpacked).constData(), nativo(nuova).constData()) != 0) return false;
    sincronizza(sopra);
    if (!come.dueNomi) {
        if (::renameat2(AT_FDCWD, nativo(nuova).constData(), AT_FDCWD, nativo(cur).constData(),
                        RENAME_EXCHANGE) == 0) {
            sincronizza(sopra);
            if (come.traIPassi && !come.traIPassi()) return true;
            rimuovi(nuova); // the old folder now
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            rimuovi(nuova);
            return false;
        }
    }
    if (::rename(nativo(cur).constData(), nativo(vecchia).constData()) != 0) {
        rimuovi(nuova);
        return false;
    }
    if (come.traIPassi && !come.traIPassi()) return false;
    if (::rename(nativo(nuova).constData(), nativo(cur).constData()) != 0) {
        ::rename(nativo(vecchia).constData(), nativo(cur).constData());
        sincronizza(sopra);
        rimuovi(nuova);
        return false;
    }
    sincronizza(sopra);
    rimuovi(vecchia);
    return true;
}

std::optional<int> avvio(int argc, char **argv) {
    if (argc >= 2 && qstrcmp(argv[1], opzioneScambio) == 0) {
        if (argc == 3) return ripristina(QFile::decodeName(argv[2])) ? 0 : 1;
        if (argc == 4) return scambia(QFile::decodeName(argv[2]), QFile::decodeName(argv[3])) ? 0 : 1;
        return 2;
    }
    // The folder above this program's bin/. Run from the install folder, it clears what a cut swap left
    // beside it. Run from CUR.nuova or CUR.vecchia while there is no CUR (the two renames cut between
    // them), it puts the install folder back and becomes the program there.
    const QString programma = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (programma.isEmpty()) return std::nullopt;
    const QString dove = QFileInfo(QFileInfo(programma).path()).path();
    for (const QLatin1String suffisso : {QLatin1String(suffissoNuova), QLatin1String(suffissoVecchia)}) {
        if (!dove.endsWith(suffisso)) continue;
        const QString cur = dove.chopped(suffisso.size());
        if (!esiste(cur) && ripristina(cur))
            ::execv(nativo(QDir(cur).filePath(QLatin1String(eseguibileNome))).constData(), argv);
        return std::nullopt;
    }
    ripristina(dove);
    return std::nullopt;
}

} // namespace Installazione
