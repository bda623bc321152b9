#pragma once

#include "core/json/json_fwd.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace corvela {

// Key-value preferences of this computer, shared by every account: a JSON file in the
// per-user app-data folder. Reads never fail; without a backend they give the defaults
// and writes are dropped.
class LocalStore {
public:
    static LocalStore &instance();

    // Obtains the backend (reads the file). The first step of start-up.
    static QCoro::Task<void> init();
    static bool isReady();
    // Drops the backend, as a restart of the process would.
    static void resetForTesting();
    static QString filePath();

    std::optional<QString> getText(const QString &key) const;
    QCoro::Task<void> setText(QString key, QString value);
    bool getBool(const QString &key, bool fallback = false) const;
    QCoro::Task<void> setBool(QString key, bool value);
    QCoro::Task<void> remove(QString key);

    // The objects of a stored JSON list, in order; anything else gives an empty list.
    std::vector<Json> readList(const QString &key) const;
    // A stored JSON object, or nothing.
    std::optional<Json> readMap(const QString &key) const;

    // Removes every preference the reset of local data clears; the legacy outbox stays.
    QCoro::Task<void> clearAll();

private:
    LocalStore() = default;
};

} // namespace corvela
