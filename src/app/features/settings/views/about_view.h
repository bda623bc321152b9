#pragma once

#include "features/settings/views/settings_scaffold.h"

namespace corvela {

// What the application is, its version and build.
class AboutView : public SettingsScaffold {
    Q_OBJECT
public:
    explicit AboutView(QWidget *parent = nullptr);
};

} // namespace corvela
