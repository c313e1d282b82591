#pragma once
// Fixtures of the update tests: Ed25519 key pairs made now, zip archives with any entries (hostile ones
// too), fake install folders and a fingerprint of a folder's every byte and mode.
#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>

#include <sodium.h>
#include <sys/stat.h>
#include <zip.h>

namespace Pacchi {

struct Chiavi {
    QByteArray pubblica, segreta;
    Chiavi() {
        if (sodium_init() < 0) qFatal("libsodium");
        pubblica.resize(crypto_sign_PUBLICKEYBYTES);
        segreta.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(pubblica.data()),
                            reinterpret_cast<unsigned char *>(segreta.data()));
    }
    QByteArray firma(const QByteArray &dati) const {
        QByteArray sig(crypto_sign_BYTES, Qt::Uninitialized);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(dati.constData()), dati.size(),
                             reinterpret_cast<const unsigned char *>(segreta.constData()));
        return sig;
    }
    // The private key as `openssl genpkey -algorithm ed25519` writes it (PKCS#8 PEM).
    QByteArray pem() const {
        const QByteArray der = QByteArray::fromHex("302e020100300506032b657004220420") + segreta.left(32);
        return "-----BEGIN PRIVATE KEY-----\n" + der.toBase64() + "\n-----END PRIVATE KEY-----\n";
    }
};

struct Voce {
    QString nome;
    QByteArray dati;
    unsigned modo = S_IFREG | 0644; // a folder: S_IFDIR, its name ending in "/"; 0: made without Unix modes
};

// A zip of the entries, as bytes.
inline QByteArray zip(const QList<Voce> &voci) {
    const QString path =
        QDir::temp().filePath(QStringLiteral("pacchi-%1.zip").arg(QCoreApplication::applicationPid()));
    QFile::remove(path);
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) qFatal("zip_open");
    QList<QByteArray> keep; // libzip reads the buffers when the archive is closed
    for (const Voce &v : voci) {
        zip_int64_t i;
        if ((v.modo & S_IFMT) == S_IFDIR) {
            i = zip_dir_add(z, v.nome.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
        } else {
            keep.append(v.dati);
            zip_source_t *s =
                zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
            i = zip_file_add(z, v.nome.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        }
        if (i < 0) qFatal("zip add %s", qPrintable(v.nome));
        if (v.modo == 0)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_DOS, 0x20); // "archive"
        else
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(v.modo) << 16);
    }
    if (zip_close(z) != 0) qFatal("zip_close");
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray out = f.readAll();
    f.remove();
    return out;
}

// The archive with the size that entry `nome` declares (uncompressed, in its local and its central
// header) made `dichiarata`; its data, checksum and compressed size stay as they were.
inline QByteArray dichiara(QByteArray zip, const QString &nome, quint32 dichiarata) {
    const QByteArray n = nome.toUtf8();
    const auto scrivi32 = [&](qsizetype at, quint32 v) {
        for (int b = 0; b < 4; ++b)
            zip[at + b] = char((v >> (8 * b)) & 0xff);
    };
    const auto leggi16 = [&](qsizetype at) { return quint8(zip[at]) | quint8(zip[at + 1]) << 8; };
    int fatti = 0;
    for (qsizetype i = 0; i + 46 < zip.size(); ++i) {
        if (zip.mid(i, 4) == QByteArray("PK\x03\x04", 4) && zip.mid(i + 30, leggi16(i + 26)) == n) {
            scrivi32(i + 22, dichiarata);
            ++fatti;
        } else if (zip.mid(i, 4) == QByteArray("PK\x01\x02", 4) && zip.mid(i + 46, leggi16(i + 28)) == n) {
            scrivi32(i + 24, dichiarata);
            ++fatti;
        }
    }
    if (fatti != 2) qFatal("dichiara %s", qPrintable(nome));
    return zip;
}

inline QByteArray manifesto(const QString &id, const QString &versione) {
    return QStringLiteral(R"({"id": "%1", "versione": "%2"})").arg(id, versione).toUtf8();
}

// The entries of an install folder of that version.
inline QList<Voce> cartella(const QString &id, const QString &versione) {
    return {{QStringLiteral("manifest.json"), manifesto(id, versione)},
            {QStringLiteral("bin/"), {}, S_IFDIR | 0755},
            {QStringLiteral("bin/lumetto"), "#!/bin/sh\necho " + versione.toUtf8() + "\n", S_IFREG | 0755},
            {QStringLiteral("share/lumetto.txt"), "notes " + versione.toUtf8()}};
}

// Writes the entries under `dir` (made if missing).
inline void scrivi(const QString &dir, const QList<Voce> &voci) {
    for (const Voce &v : voci) {
        const QString path = QDir(dir).filePath(v.nome);
        if ((v.modo & S_IFMT) == S_IFDIR) {
            QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(v.dati);
        f.close();
        ::chmod(QFile::encodeName(path).constData(), v.modo & 0777);
    }
}

// Every entry under `dir` (links not followed): path, type, mode and a hash of the bytes.
inline QMap<QString, QString> impronta(const QString &dir) {
    QMap<QString, QString> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        ::lstat(QFile::encodeName(path).constData(), &st);
        QString valore = QString::number(st.st_mode, 8);
        if (S_ISREG(st.st_mode)) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            valore +=
                QLatin1Char(' ') + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        }
        out.insert(QDir(dir).relativeFilePath(path), valore);
    }
    return out;
}

// Runs a program to its end: its output (both channels), and its exit code in `rc` (-1 after a crash).
inline QString esegui(const QString &program, const QStringList &args, int *rc) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(300000);
    *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

} // namespace Pacchi
