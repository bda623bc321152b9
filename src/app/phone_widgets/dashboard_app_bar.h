#pragma once

#include "features/branch/models/shop_profile.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace corvela {

class DashboardSyncButton;
class IconButton;
class ElidedLabel;
class NotificationBell;

// The top bar of the three home tabs: menu, branch, sync button, bell and a headline
// (the greeting unless the tab gives its title).
class DashboardAppBar : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        bool syncing = false;
        bool syncProblem = false;
        // No sync button without an action.
        std::function<void()> syncAction;
        std::optional<QString> headline;
    };

    explicit DashboardAppBar(Inputs inputs, QWidget *parent = nullptr);

    // Updates the flags of the sync button in place.
    void setSyncState(bool syncing, bool problem);
    void setHeadline(std::optional<QString> headline);

    // "Good morning, <first word of the owner's name>", or "A fresh day.".
    static QString greeting(const std::optional<ShopProfile> &profile);
    // The bound staff user's branch, or "Main Branch".
    static QString branchLabel(const std::optional<QString> &staffBranchId);

    QString headlineText() const;
    QString branchText() const;
    DashboardSyncButton *syncButton() const { return sync_; }
    NotificationBell *bell() const { return bell_; }
    IconButton *menuButton() const { return menu_; }

    QSize sizeHint() const override;

public slots:
    // Reads the session facts and the shop profile again.
    void rebuild();

signals:
    void menuRequested();

private:
    Inputs inputs_;
    IconButton *menu_;
    QLabel *branch_;
    DashboardSyncButton *sync_ = nullptr;
    NotificationBell *bell_;
    ElidedLabel *headline_;
};

} // namespace corvela
