#include "core/files/file_delivery.h"

#include "core/errors.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QStandardPaths>
#include <QUrl>

#ifdef _WIN32
#include <io.h>
#else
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
    return name;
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

QCoro::Task<QString> deliverFile(QByteArray bytes, QString fileName) {
    // Receipt and export names come from server identifiers: never a path.
    fileName = safeFileName(fileName);
    const QString folder = targetFolder();
    // Create new-only and move on when the name is taken, so that a file made between
    // a check and the write can never be overwritten.
    QString path;
    for (int n = 1;; ++n) {
        path = QDir::toNativeSeparators(folder + QLatin1Char('/') + uniqueCandidate(fileName, n));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const bool written = file.write(bytes) == bytes.size() && file.flush() &&
                                 syncToDisk(file.handle());
            file.close();
            if (!written) {
                file.remove();
                throw FileSystemError(QStringLiteral("Cannot write file"), path);
            }
            break;
        }
        if (!QFile::exists(path))
            throw FileSystemError(QStringLiteral("Cannot create file: ") + file.errorString(), path);
    }
    try {
        folderOpener()(folder);
    } catch (...) {
        // Opening the folder is a courtesy; the file is saved either way.
    }
    co_return QStringLiteral("Saved to ") + path;
}

} // namespace corvela
