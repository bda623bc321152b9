#pragma once

#include "desktop/shell/desktop_section.h"

#include <QHash>
#include <QList>
#include <QWidget>

namespace corvela::desk {

class BrandHeader;
class NavItem;
class SyncStatusLine;

// The shell's 256 px navigation pane: brand header, the main sections, and a footer
// with the sync status, Notifications, Settings and Sign out. Every item exists once;
// a change of role only shows or hides items.
class NavPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 256;

    explicit NavPane(QWidget *parent = nullptr);

    // Shows the items of the navigation list and marks the one at `selected`.
    void sync(const QList<DesktopSection> &navigation, int selected);
    void setUnread(int count);

    NavItem *item(DesktopSection section) const { return items_.value(section); }
    NavItem *signOutItem() const { return signOut_; }
    BrandHeader *header() const { return header_; }
    SyncStatusLine *status() const { return status_; }

signals:
    void sectionChosen(DesktopSection section);
    void newOrderClicked();
    void signOutClicked();
    void syncStatusClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BrandHeader *header_;
    SyncStatusLine *status_;
    QHash<DesktopSection, NavItem *> items_;
    NavItem *signOut_;
};

} // namespace corvela::desk
