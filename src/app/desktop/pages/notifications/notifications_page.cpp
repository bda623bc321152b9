/*
 * Shows the notification centre's notices as a filtered list of rows and sends the user's commands
 * back to the centre. The page holds no notices of its own: the centre's change signal and the
 * filter both lead to one rebuild, which reads the centre afresh and updates subtitle, labels,
 * rows and empty state together. Rows are kept in a hash by notice id, so a rebuild reuses them.
 * Commands are started without waiting for their result, and what they change appears through the
 * next change signal.
 */
#include "desktop/pages/notifications/notifications_page.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "desktop/controls/card.h"
#include "desktop/controls/desktop_page.h"
#include "desktop/controls/empty_state.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/pill_toggle_group.h"
#include "desktop/desktop_colors.h"
#include "desktop/pages/dashboard/open_order.h"
#include "desktop/pages/dashboard/page_scroll.h"
#include "desktop/pages/notifications/notice_list.h"
#include "desktop/pages/notifications/notice_row.h"
#include "desktop/pages/notifications/notice_when.h"
#include "features/notifications/data/notification_center.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {
constexpr char16_t kReadMailGlyph = 0xF18C; // mark email read

// The order fixes the filter's indexes: 0 is all, 1 is unread. The constructor and rebuild rely on
// it.
QStringList filterLabels(int unread) { return {QStringLiteral("All"), QStringLiteral("Unread (%1)").arg(unread)}; }
} // namespace

NotificationsPage::NotificationsPage(QWidget *parent, NotificationCenter *center)
    : QWidget(parent), center_(center ? center : &NotificationCenter::instance()) {
    setObjectName(QStringLiteral("notificationsPage"));
    markAll_ = new QAction(glyphIcon(kReadMailGlyph, kTextPrimary), QStringLiteral("Mark all as read"), this);
    markAll_->setObjectName(QStringLiteral("cmdMarkAllRead"));
    connect(markAll_, &QAction::triggered, this,
            [this] { fireAndForget(center_->markAllRead(), QStringLiteral("mark all notifications read")); });
    auto *refresh = new QAction(glyphIcon(glyphs::kRefresh, kTextPrimary), QStringLiteral("Refresh"), this);
    refresh->setObjectName(QStringLiteral("cmdRefresh"));
    connect(refresh, &QAction::triggered, this,
            [this] { fireAndForget(center_->refresh(), QStringLiteral("notifications refresh")); });

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    filter_ = new PillToggleGroup(filterLabels(0), 0);
    filter_->setObjectName(QStringLiteral("noticeFilter"));
    filter_->layout()->setSpacing(6);
    filter_->button(0)->setObjectName(QStringLiteral("filterAll"));
    filter_->button(1)->setObjectName(QStringLiteral("filterUnread"));
    connect(filter_, &PillToggleGroup::currentChanged, this, [this](int index) {
        unreadOnly_ = index == 1;
        rebuild();
    });
    column->addWidget(filter_);

    // Page 0 is the empty state and page 1 the card with the list; rebuild selects them by these
    // indexes.
    states_ = new QStackedWidget;
    empty_ = new EmptyState(glyphs::kNotifications, QStringLiteral("No notifications"),
                            QStringLiteral("New orders, ready orders and account changes show up here."));
    empty_->setObjectName(QStringLiteral("noticesEmpty"));
    states_->addWidget(empty_);
    auto *card = new Card;
    card->setObjectName(QStringLiteral("noticesCard"));
    card->setRadius(8);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 4, 0, 4);
    list_ = new NoticeList;
    list_->setObjectName(QStringLiteral("noticeList"));
    cardLayout->addWidget(pageScroll(list_));
    states_->addWidget(card);
    column->addWidget(states_, 1);

    frame_ = new DesktopPage(QStringLiteral("Notifications"), QString(), QList<QAction *>{markAll_, refresh}, body, nullptr, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    connect(center_, &NotificationCenter::changed, this, &NotificationsPage::rebuild);
    // Comes last because rebuild uses the frame, action, filter, list and stack without null
    // checks.
    rebuild();
}

QList<NoticeRow *> NotificationsPage::rows() const {
    QList<NoticeRow *> out;
    // The cast holds because rebuild fills this list with NoticeRow objects only.
    for (QWidget *w : list_->rows()) out << static_cast<NoticeRow *>(w);
    return out;
}

void NotificationsPage::rebuild() {
    const int unread = center_->unreadCount();
    frame_->setSubtitle(unread > 0 ? QStringLiteral("%1 unread").arg(unread) : QStringLiteral("You are all caught up"));
    markAll_->setEnabled(unread > 0);
    filter_->setLabels(filterLabels(unread));
    filter_->setCurrentIndex(unreadOnly_ ? 1 : 0);

    // One reading of the clock, so that all rows of a pass are aged against the same moment.
    const QDateTime now = Clock::now();
    QList<QWidget *> shown;
    QSet<QString> seen;
    for (const ShopNotice &notice : center_->items()) {
        const bool read = center_->isRead(notice.id);
        // An id that occurs twice is shown once, at its first place. Ids skipped by the filter
        // never enter `seen`: with a read notice A and an unread B under the Unread filter, `seen`
        // holds just B and the loop below drops A's row.
        if ((unreadOnly_ && read) || seen.contains(notice.id)) continue;
        seen.insert(notice.id);
        NoticeRow *row = rows_.value(notice.id);
        if (!row) {
            row = new NoticeRow(list_);
            connect(row, &NoticeRow::activated, this, &NotificationsPage::activate);
            rows_.insert(notice.id, row);
        }
        row->setNotice(notice, read, noticeWhen(notice.createdAt, now));
        shown << row;
    }
    // The list gets its new rows before the old ones are deleted, so it is not left holding rows
    // about to go.
    list_->setRows(shown);
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (seen.contains(it.key())) {
            ++it;
            continue;
        }
        // Deferred, because a rebuild can be reached from the row's own `activated` signal, and
        // the sender must outlive its handler.
        it.value()->deleteLater();
        // `erase` already returns the next entry, so this branch must not advance the iterator as
        // well.
        it = rows_.erase(it);
    }
    states_->setCurrentIndex(shown.isEmpty() ? 0 : 1);
}

void NotificationsPage::activate(const QString &id) {
    // A local list keeps the iterator found below valid even if the centre's items change
    // meanwhile.
    const QList<ShopNotice> items = center_->items();
    const auto it = std::find_if(items.begin(), items.end(), [&](const ShopNotice &n) { return n.id == id; });
    // The notice may have left the centre since its row was drawn; the press then does nothing.
    if (it == items.end()) return;
    const ShopNotice notice = *it;
    if (!center_->isRead(id)) {
        QSet<QString> ids{id};
        fireAndForget(center_->markRead(std::move(ids)), QStringLiteral("mark notification read"));
    }
    const bool aboutOrder = notice.kind == ShopNoticeKind::order || notice.kind == ShopNoticeKind::payment;
    // Checked after marking as read, so a notice without an order to open still loses its unread
    // state when pressed.
    if (!aboutOrder || !notice.entityId || notice.entityId->isEmpty()) return;
    openOrderSoon(this, *notice.entityId);
}

} // namespace corvela::desk
