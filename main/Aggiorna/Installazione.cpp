#include "Aggiorna/Installazione.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sodium.h>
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
        if (v->nome == QLatin1String(eseguibileNome)) eseguibile = true;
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
        for (;;) {
            const zip_int64_t got = zip_fread(f.get(), buf.data(), zip_uint64_t(buf.size()));
            if (got < 0) return false; // includes a checksum that does not match
            if (got == 0) break;
            scritti += got;
            if (scritti > massimo || out.write(buf.constData(), got) != got) return false;
        }
        if (!out.flush()) return false;
    }
    return true;
}

} // namespace Installazione
