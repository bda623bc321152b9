/*
 * Keeps string entries as one JSON object sealed with libsodium's secretbox. Each read, write or
 * remove builds a short-lived Store for the folder: load() reads the key and opens the data file
 * into JSON, and a change goes back through save(), which seals the whole object again under a new
 * nonce. Both must run on the same Store, load() first, because load() records damage and save()
 * relies on that record to move unreadable files aside before writing. The data file holds the
 * magic, the nonce, then the authentication tag and ciphertext.
 */
#include "core/network/secure_storage.h"

#include "core/errors.h"
#include "core/json/json_parse.h"
#include "core/json/json_read.h"
#include "core/network/key_protection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <sodium.h>

#include <cstring>
#include <string>

namespace corvela {

Q_LOGGING_CATEGORY(lcSecure, "corvela.secure")

namespace {

// load() treats a file without this prefix as damaged, so changing it makes existing stores read
// as empty.
const QByteArray kMagic = QByteArrayLiteral("CVS1");
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void ensureSodium() {
    // sodium_init() returns 1 when the library is already initialised, so only a negative result
    // is a failure. The static keeps the first result, so after a failure every later call throws
    // too.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw StateError(QStringLiteral("The encryption library could not start."));
}

// Wipes its bytes when it goes, so a key or the decrypted entries do not linger.
struct Secret {
    QByteArray bytes;
    ~Secret() {
        if (!bytes.isEmpty()) sodium_memzero(bytes.data(), size_t(bytes.size()));
    }
};

void writeOwnerOnly(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and renames it over the target in commit(), so a
    // failure part-way leaves the previous file as it was.
    QSaveFile file(path);
    // Restrict the temporary file before anything is written into it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw FileSystemError(QStringLiteral("Cannot write secure storage: ") + file.errorString(), path);
}

// Keeps what could not be read under a name of its own; an earlier copy is never replaced.
void setAside(const QString &path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".corrupt-") + stamp;
    // The stamp has one-second resolution, so a second copy within the same second gets the suffix
    // -2, a third -3.
    for (int n = 2; QFile::exists(aside); ++n)
        aside = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside))
        throw FileSystemError(QStringLiteral("Cannot set the damaged secure storage aside."), path);
    qCWarning(lcSecure) << "kept the unreadable secure storage file as" << aside;
}

// On Linux the key file's permissions are the store's only protection.
void restrictToOwner(const QString &path) {
#ifndef _WIN32
    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!(QFile::permissions(path) & others)) return;
    if (QFile::setPermissions(path, kOwnerOnly))
        qCWarning(lcSecure) << "secure storage key file was open to other users; restricted it to its owner";
    else
        qCCritical(lcSecure) << "secure storage key file is open to other users and cannot be restricted";
#else
    Q_UNUSED(path);
#endif
}

class Store {
public:
    explicit Store(const QString &folder)
        : dataPath_(folder + QStringLiteral("/secure_storage.bin")),
          keyPath_(folder + QStringLiteral("/secure_storage.key")) {}

    // The stored entries. A store whose content is proven damaged (no usable key, or it
    // fails its integrity check) gives none and is logged; a failure to read throws.
    Json load() {
        ensureSodium();
        entries_ = Json::object();
        damaged_ = false;
        // No data file means a new store, not damage, so the key file is not looked at.
        if (!QFile::exists(dataPath_)) return entries_;
        if (!readKey()) {
            damaged_ = true;
            qCCritical(lcSecure) << "secure storage key is missing or damaged; reading as empty";
            return entries_;
        }
        QFile file(dataPath_);
        if (!file.open(QIODevice::ReadOnly))
            throw FileSystemError(QStringLiteral("Cannot read secure storage: ") + file.errorString(), dataPath_);
        const QByteArray sealed = file.readAll();
        // readAll() returns whatever it got before an error; without this check a partial read
        // would be taken for damage, and the next save would move a good file aside.
        if (file.error() != QFileDevice::NoError)
            throw FileSystemError(QStringLiteral("Cannot read secure storage: ") + file.errorString(), dataPath_);
        // 4 magic bytes and a 24-byte nonce make 28; with the 16-byte tag the shortest accepted
        // file is 44 bytes. That minimum also keeps the plaintext size computed below from
        // wrapping under zero.
        const qsizetype header = kMagic.size() + qsizetype(crypto_secretbox_NONCEBYTES);
        if (sealed.size() < header + qsizetype(crypto_secretbox_MACBYTES) || !sealed.startsWith(kMagic)) {
            damaged_ = true;
            qCCritical(lcSecure) << "secure storage file is truncated or not ours; reading as empty";
            return entries_;
        }
        const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData() + kMagic.size());
        const auto *cipher = reinterpret_cast<const unsigned char *>(sealed.constData() + header);
        const auto cipherSize = size_t(sealed.size() - header);
        Secret plain{QByteArray(qsizetype(cipherSize - crypto_secretbox_MACBYTES), Qt::Uninitialized)};
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.bytes.data()), cipher,
                                       cipherSize, nonce,
                                       reinterpret_cast<const unsigned char *>(key_.bytes.constData())) != 0) {
            damaged_ = true;
            qCCritical(lcSecure) << "secure storage failed its integrity check; reading as empty";
            return entries_;
        }
        std::optional<Json> parsed = json::parseBounded(plain.bytes);
        if (!parsed || !parsed->is_object()) {
            damaged_ = true;
            qCCritical(lcSecure) << "secure storage holds no valid entries; reading as empty";
            return entries_;
        }
        entries_ = std::move(*parsed);
        return entries_;
    }

    void save(const Json &entries) {
        ensureSodium();
        if (damaged_) {
            // Keep what could not be read beside the new store, never silently overwrite it.
            if (QFile::exists(dataPath_)) setAside(dataPath_);
            // A key that still reads is kept and used again; only an unusable one is moved aside,
            // and createKey() then writes a new one in its place.
            if (QFile::exists(keyPath_) && !readKey()) setAside(keyPath_);
        }
        if (!readKey()) createKey();
        Secret plain{QByteArray::fromStdString(entries.dump())};
        // An empty object dumps to the 2 bytes {}, which gives 4 + 24 + 2 + 16 = 46 bytes.
        QByteArray sealed(kMagic.size() + qsizetype(crypto_secretbox_NONCEBYTES) +
                              plain.bytes.size() + qsizetype(crypto_secretbox_MACBYTES),
                          Qt::Uninitialized);
        std::memcpy(sealed.data(), kMagic.constData(), size_t(kMagic.size()));
        auto *nonce = reinterpret_cast<unsigned char *>(sealed.data() + kMagic.size());
        // The key is reused across saves, so each save needs its own nonce: two messages sealed
        // under the same key and nonce would expose relations between their contents.
        randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
        crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char *>(plain.bytes.constData()),
                              size_t(plain.bytes.size()), nonce,
                              reinterpret_cast<const unsigned char *>(key_.bytes.constData()));
        writeOwnerOnly(dataPath_, sealed);
        // The files on disk are now the new ones, so another save on this Store must not move them
        // aside.
        damaged_ = false;
    }

    const QString &dataPath() const { return dataPath_; }
    const QString &keyPath() const { return keyPath_; }

private:
    // True with the key read; false when the key file is missing or holds no usable key
    // (its content is proven bad). A key file that exists but cannot be read is a store
    // failure for the caller, never a reason to start over.
    bool readKey() {
        if (!QFileInfo::exists(keyPath_)) return false;
        restrictToOwner(keyPath_);
        QFile file(keyPath_);
        if (!file.open(QIODevice::ReadOnly))
            throw FileSystemError(QStringLiteral("Cannot read the secure storage key: ") + file.errorString(), keyPath_);
        const QByteArray stored = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw FileSystemError(QStringLiteral("Cannot read the secure storage key: ") + file.errorString(), keyPath_);
        const std::optional<QByteArray> key = key_protection::unprotect(stored);
        // secretbox takes the key as a bare pointer and reads 32 bytes, so a shorter one would be
        // read past its end. Where unprotect() returns the stored bytes unchanged, this is the
        // only test of the key file's content.
        if (!key || key->size() != qsizetype(crypto_secretbox_KEYBYTES)) return false;
        key_.bytes = *key;
        return true;
    }

    void createKey() {
        Secret fresh{QByteArray(qsizetype(crypto_secretbox_KEYBYTES), Qt::Uninitialized)};
        randombytes_buf(fresh.bytes.data(), size_t(fresh.bytes.size()));
        const std::optional<QByteArray> wrapped = key_protection::protect(fresh.bytes);
        if (!wrapped)
            throw FileSystemError(QStringLiteral("Cannot protect the secure storage key."), keyPath_);
        writeOwnerOnly(keyPath_, *wrapped);
        key_.bytes = fresh.bytes;
    }

    QString dataPath_;
    QString keyPath_;
    Secret key_;
    Json entries_;
    bool damaged_ = false;
};

} // namespace

SecureStorage::SecureStorage() : SecureStorage(defaultFolder()) {}

SecureStorage::SecureStorage(QString folder) : folder_(std::move(folder)) {}

// Qt builds this path from the organisation and application names, so changing either points the
// default store at another folder.
QString SecureStorage::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString SecureStorage::filePath() const { return Store(folder_).dataPath(); }
QString SecureStorage::keyFilePath() const { return Store(folder_).keyPath(); }

// Every call reads the file afresh: several instances and processes share it, and it is
// small. All calls run on the one event loop, which serialises them.
QCoro::Task<std::optional<QString>> SecureStorage::read(QString key) const {
    Store store(folder_);
    const Json entries = store.load();
    const auto it = entries.find(key.toStdString());
    // A value of another JSON type is answered like a missing key.
    if (it == entries.end() || !it->is_string()) co_return std::nullopt;
    co_return QString::fromStdString(it->get<std::string>());
}

QCoro::Task<void> SecureStorage::write(QString key, QString value) {
    Store store(folder_);
    // There is no co_await between load() and save(), so no other coroutine on this thread can
    // change the file in between and have its change overwritten.
    Json entries = store.load();
    entries[key.toStdString()] = value.toStdString();
    store.save(entries);
    co_return;
}

QCoro::Task<void> SecureStorage::remove(QString key) {
    Store store(folder_);
    Json entries = store.load();
    // An absent key ends here without a rewrite, so a damaged store, which loads as empty, stays
    // in place until a write.
    if (entries.erase(key.toStdString()) == 0) co_return;
    store.save(entries);
}

} // namespace corvela
