#pragma once

#include <QCoro/QCoroTask>

namespace corvela {

class AppDatabase;
class LocalStore;

// One-time import of the lists that older versions kept in the preferences store.
class PrefsMigration {
public:
    // True when it imported, false when the marker was already set.
    static QCoro::Task<bool> run(AppDatabase &db, LocalStore &store);
};

} // namespace corvela
