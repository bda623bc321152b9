#pragma once

#include "features/settings/views/settings_scaffold.h"

namespace corvela {

// What the owner and each staff role may do; the rules themselves live in Perms and on
// the server.
class StaffPermissionsView : public SettingsScaffold {
    Q_OBJECT
public:
    explicit StaffPermissionsView(QWidget *parent = nullptr);
};

} // namespace corvela
