#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace corvela {

// The secure key-value store: text values by text key, kept as one encrypted JSON file
// in the per-user app-data folder, with its random key in a key file beside it that only
// the user can read (wrapped by DPAPI on Windows). A damaged or foreign file reads as
// empty and is logged, never trusted, and the next write keeps it aside; a file that
// cannot be read at all throws FileSystemError. Every instance on the same folder shares
// the data.
class SecureStorage {
public:
    SecureStorage();
    explicit SecureStorage(QString folder);

    // Failures to read or write throw FileSystemError.
    QCoro::Task<std::optional<QString>> read(QString key) const;
    QCoro::Task<void> write(QString key, QString value);
    QCoro::Task<void> remove(QString key);

    QString filePath() const;
    QString keyFilePath() const;

    static QString defaultFolder();

private:
    QString folder_;
};

} // namespace corvela
