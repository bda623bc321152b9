#include "core/files/file_delivery.h"

#include "core/errors.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QStandardPaths>
#include <QUrl>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#endif

namespace corvela {

namespace {

bool syncToDisk(int fd) {
#ifdef _WIN32
    return ::_commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

enum class Move { moved, taken, failed };

// Moves a file to a name that must still be free: a file that appeared there meanwhile is
// never replaced (a plain rename would replace it on POSIX).
Move moveWithoutReplacing(const QString &from, const QString &to) {
#ifdef _WIN32
    const QString src = QDir::toNativeSeparators(from);
    const QString dst = QDir::toNativeSeparators(to);
    if (::MoveFileExW(reinterpret_cast<LPCWSTR>(src.utf16()), reinterpret_cast<LPCWSTR>(dst.utf16()), 0))
        return Move::moved;
    const DWORD error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Move::taken : Move::failed;
#else
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (::link(src.constData(), dst.constData()) == 0) {
        ::unlink(src.constData());
        return Move::moved;
    }
    if (errno == EEXIST) return Move::taken;
    // File systems without hard links (FAT on a memory stick): check, then rename.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK) return Move::failed;
    if (QFile::exists(to)) return Move::taken;
    return std::rename(src.constData(), dst.constData()) == 0 ? Move::moved : Move::failed;
#endif
}

std::function<void(const QString &)> &folderOpener() {
    static std::function<void(const QString &)> opener = [](const QString &folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    return opener;
}

QString targetFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        throw FileSystemError(QStringLiteral("No Downloads or Documents folder"), QString());
    if (!QDir().mkpath(folder)) throw FileSystemError(QStringLiteral("Cannot create folder"), folder);
    return folder;
}

// File systems take names of at most 255 bytes (255 UTF-16 units on Windows, which
// never outnumber the UTF-8 bytes); room stays for the " (n)" of uniqueCandidate.
constexpr qsizetype kMaxNameBytes = 255 - 11;
constexpr qsizetype kMaxExtension = 16;

// A name too long is cut, and ends in a digest of the whole so that two long names
// with the same start stay two names.
QString fittedFileName(const QString &name) {
    if (name.toUtf8().size() <= kMaxNameBytes) return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 1 && name.size() - dot <= kMaxExtension ? name.mid(dot) : QString();
    const QString tag =
        QLatin1Char('~') +
        QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
    qsizetype room = kMaxNameBytes - tag.size() - extension.toUtf8().size();
    QString kept;
    for (qsizetype i = 0; i < name.size() - extension.size();) {
        const qsizetype step =
            name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate() ? 2 : 1;
        const qsizetype bytes = name.mid(i, step).toUtf8().size();
        if (bytes > room) break;
        room -= bytes;
        kept += name.mid(i, step);
        i += step;
    }
    return kept + tag + extension;
}

} // namespace

QString safeFileName(const QString &fileName) {
    QString name;
    name.reserve(fileName.size());
    for (const QChar c : fileName) {
        const bool unsafe = c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c) ||
                            c.category() == QChar::Other_Format || c.category() == QChar::Other_Control;
        name += unsafe ? QLatin1Char('_') : c;
    }
    while (name.contains(QStringLiteral(".."))) name.replace(QStringLiteral(".."), QStringLiteral("."));
    // Windows drops trailing blanks and points, which would change the name written.
    name = name.trimmed();
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) name.chop(1);
    if (name.isEmpty() || name == QStringLiteral(".")) return QStringLiteral("file");
    static const QStringList reserved = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                         QStringLiteral("NUL")};
    const QString device = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    const bool numbered = device.size() == 4 && (device.startsWith(QStringLiteral("COM")) ||
                                                 device.startsWith(QStringLiteral("LPT"))) &&
                          device[3] >= QLatin1Char('0') && device[3] <= QLatin1Char('9');
    if (reserved.contains(device) || numbered) name.prepend(QLatin1Char('_'));
    return fittedFileName(name);
}

QString uniqueCandidate(const QString &fileName, int n) {
    if (n <= 1) return fileName;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot >= 1;
    const QString stem = hasExtension ? fileName.left(dot) : fileName;
    const QString extension = hasExtension ? fileName.mid(dot) : QString();
    return stem + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + extension;
}

void setFolderOpenerForTesting(std::function<void(const QString &)> opener) {
    folderOpener() = std::move(opener);
}

namespace {

// The content on its way, under a name of its own; removed unless it was moved into place.
class PartFile {
public:
    explicit PartFile(const QString &folder, const QString &fileName) {
        for (;;) {
            const QString suffix = QString::number(QRandomGenerator::global()->generate64(), 36);
            // Short enough that the suffix never pushes a long name past the file system's limit.
            file_.setFileName(folder + QStringLiteral("/.") + fileName.left(64) + QLatin1Char('.') + suffix +
                              QStringLiteral(".part"));
            if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
            if (!file_.exists())
                throw FileSystemError(QStringLiteral("Cannot create file: ") + file_.errorString(),
                                      QDir::toNativeSeparators(file_.fileName()));
        }
    }
    ~PartFile() {
        if (placed_) return;
        file_.close();
        file_.remove();
    }
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    QFile *device() { return &file_; }

    void syncAndClose(const QString &path) {
        const bool written = file_.flush() && syncToDisk(file_.handle());
        file_.close();
        if (!written || file_.error() != QFileDevice::NoError)
            throw FileSystemError(QStringLiteral("Cannot write file"), path);
    }

    Move placeAt(const QString &path) {
        const Move outcome = moveWithoutReplacing(file_.fileName(), path);
        placed_ = outcome == Move::moved;
        return outcome;
    }

private:
    QFile file_;
    bool placed_ = false;
};

QCoro::Task<void> writeBytes(QIODevice *file, QByteArray bytes) {
    if (file->write(bytes) != bytes.size()) throw FileSystemError(QStringLiteral("Cannot write file"), QString());
    co_return;
}

} // namespace

QCoro::Task<QString> deliverFile(QByteArray bytes, QString fileName) {
    auto write = [bytes = std::move(bytes)](QIODevice *file) { return writeBytes(file, bytes); };
    return deliverStream(std::move(fileName), std::move(write));
}

QCoro::Task<QString> deliverStream(QString fileName, FileWriter write) {
    // Receipt and export names come from server identifiers: never a path.
    fileName = safeFileName(fileName);
    const QString folder = targetFolder();
    PartFile part(folder, fileName);
    auto writing = write(part.device());
    co_await writing;
    QString path = QDir::toNativeSeparators(folder + QLatin1Char('/') + fileName);
    part.syncAndClose(path);
    // A name taken meanwhile (by another program, say) is skipped, not overwritten.
    for (int n = 1;; ++n) {
        path = QDir::toNativeSeparators(folder + QLatin1Char('/') + uniqueCandidate(fileName, n));
        const Move outcome = part.placeAt(path);
        if (outcome == Move::moved) break;
        if (outcome == Move::failed) throw FileSystemError(QStringLiteral("Cannot create file"), path);
    }
    try {
        folderOpener()(folder);
    } catch (...) {
        // Opening the folder is a courtesy; the file is saved either way.
    }
    co_return QStringLiteral("Saved to ") + path;
}

} // namespace corvela
