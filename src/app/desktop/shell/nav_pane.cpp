/*
 * Builds every item of the navigation pane once, and afterwards changes only visibility, marks and
 * the unread badge. A click is passed on as a signal; the shell hands the choice to the controller
 * and answers with sync(), which sets the marks. Items are kept by section in a hash, so sync()
 * and setUnread() find them wherever they stand in the column.
 */
#include "desktop/shell/nav_pane.h"

#include "desktop/controls/icons.h"
#include "desktop/controls/nav_item.h"
#include "desktop/desktop_theme.h"
#include "desktop/shell/brand_header.h"
#include "desktop/shell/sync_status_line.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {
// Both arrays list their sections whatever the role, and together they must follow the order of
// navigationList(). Otherwise Ctrl+digit would open a different item from the one seen at that
// position.
constexpr DesktopSection kMainSections[] = {DesktopSection::dashboard, DesktopSection::orders,
                                            DesktopSection::customers, DesktopSection::attendance,
                                            DesktopSection::staff,     DesktopSection::branches,
                                            DesktopSection::reports};
constexpr DesktopSection kFooterSections[] = {DesktopSection::notifications, DesktopSection::settings};
} // namespace

NavPane::NavPane(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("navPane"));
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 20, 16, 16);
    column->setSpacing(2);
    header_ = new BrandHeader(this);
    column->addWidget(header_);
    column->addSpacing(16);
    connect(header_, &BrandHeader::newOrderClicked, this, &NavPane::newOrderClicked);

    auto addItem = [this, column](DesktopSection section) {
        auto *item = new NavItem(sectionIcon(section), sectionLabel(section), this);
        item->setObjectName(QStringLiteral("nav-") + sectionName(section));
        // Only the shell marks an item, after the controller has taken the choice.
        item->setAutoExclusive(false);
        // A click must not leave the focus mark on the item; Tab still reaches it.
        item->setFocusPolicy(Qt::TabFocus);
        connect(item, &NavItem::clicked, this, [this, section] { emit sectionChosen(section); });
        items_.insert(section, item);
        column->addWidget(item);
    };
    for (DesktopSection section : kMainSections) addItem(section);
    // The stretch takes up the free height, so the status line and footer stay at the bottom
    // however many main sections are hidden.
    column->addStretch(1);
    status_ = new SyncStatusLine(this);
    column->addWidget(status_);
    connect(status_, &SyncStatusLine::clicked, this, &NavPane::syncStatusClicked);
    column->addSpacing(4);
    for (DesktopSection section : kFooterSections) addItem(section);
    signOut_ = new NavItem(glyphs::kLogout, QStringLiteral("Sign out"), this);
    signOut_->setObjectName(QStringLiteral("nav-sign-out"));
    signOut_->setAutoExclusive(false);
    // Signing out is an action, not a place, so this item cannot be checked. It is also kept out
    // of items_, so sync() never hides it.
    signOut_->setCheckable(false);
    signOut_->setFocusPolicy(Qt::TabFocus);
    column->addWidget(signOut_);
    connect(signOut_, &NavItem::clicked, this, &NavPane::signOutClicked);
}

void NavPane::sync(const QList<DesktopSection> &navigation, int selected) {
    for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
        const qsizetype position = navigation.indexOf(it.key());
        NavItem *item = it.value();
        item->setVisible(position >= 0);
        // Hidden items have position -1, and the first test keeps them unmarked even if the
        // selection were -1 too. In a list without Staff, Branches and Reports, a selection of 4
        // marks Notifications.
        item->setChecked(position >= 0 && position == selected);
    }
}

void NavPane::setUnread(int count) {
    // An unchanged count leaves the badge alone, so repeated change signals cause no needless
    // update.
    if (NavItem *notifications = item(DesktopSection::notifications); notifications && notifications->badge() != count)
        notifications->setBadge(count);
}

void NavPane::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), desktopThemeAt(this)->brand().secondary);
}

} // namespace corvela::desk
