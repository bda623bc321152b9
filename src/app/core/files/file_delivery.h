#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QIODevice;

namespace corvela {

// Saves bytes in the Downloads folder (Documents when there is none) under a name
// that overwrites nothing, opens that folder, and returns "Saved to <path>".
QCoro::Task<QString> deliverFile(QByteArray bytes, QString fileName);

// Fills a file that cannot be held in memory: `write` writes the content to a temporary
// file beside the destination, which moves under the unique name only when `write`
// returns. Whatever `write` throws reaches the caller, and the temporary file is gone.
using FileWriter = std::function<QCoro::Task<void>(QIODevice *file)>;
QCoro::Task<QString> deliverStream(QString fileName, FileWriter write);

// One file name that stays inside its folder on every platform: separators, control
// and reserved characters become "_", no ".." remains, a reserved Windows device name
// gets a leading "_", nothing usable left gives "file", and a name too long for a file
// system is cut to one that fits, ending in a digest of the whole and the extension.
QString safeFileName(const QString &fileName);

// The n-th candidate name: n = 1 is the name itself, then "stem (n).ext".
QString uniqueCandidate(const QString &fileName, int n);

// Replaces the call that opens a folder with the operating system (tests).
void setFolderOpenerForTesting(std::function<void(const QString &folder)> opener);

} // namespace corvela
