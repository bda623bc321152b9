#pragma once

#include "core/data/app_data.h"
#include "core/data/local_store.h"
#include "core/db/app_database.h"

#include "db_test_support.h"

namespace corvela::test {

// Closes whatever the facade opened and forgets it, with the preferences.
inline void closeFacade() {
    if (AppData::hasDatabase() && !AppData::db().isClosed()) {
        try {
            runTask(AppData::flush());
        } catch (...) {
        }
        runTask(AppData::db().close());
    }
    AppData::resetForTesting();
    LocalStore::resetForTesting();
}

// A fresh home with the preferences ready and the facade unopened; everything the
// facade opened is closed on tear-down.
class FacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetFolders();
        LocalStore::resetForTesting();
        AppData::resetForTesting();
        runTask(LocalStore::init());
    }
    void TearDown() override { closeFacade(); }
    // The open database, read directly.
    static RawDb raw() { return RawDb(AppData::db().filePath()); }
};

} // namespace corvela::test
