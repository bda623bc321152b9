/*
 * Shows the notification centre's notices as a list of cards with a filter, an error row, and
 * loading and empty states. The constructor creates the fixed widgets once, and rebuild then
 * derives everything variable from the centre and unreadOnly_. It runs at the end of construction,
 * on each changed signal and on each filter tap. Actions go the other way: buttons and cards start
 * coroutines on the centre or NoticeOpener and do not touch the list themselves, so their results
 * appear through the next changed signal.
 */
#include "features/notifications/views/notifications_inbox_view.h"

#include "core/async/fire_and_forget.h"
#include "features/notifications/data/notification_center.h"
#include "features/notifications/views/notice_card.h"
#include "features/notifications/views/notice_opener.h"
#include "features/staff/views/staff_view_frame.h"
#include "phone_widgets/empty_state_placeholder.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/notification_bell.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_chip.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/pull_to_refresh.h"
#include "phone_widgets/sub_app_bar.h"
#include "ui/skeletons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QHash>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace corvela {

namespace {
constexpr char16_t kTuneGlyph = 0xE429;
const QString kEmptyMessage = QStringLiteral("Order updates and shop alerts for your role will appear here.");

// The guard is taken by value, so it lives in the coroutine's own frame, and a centre already gone
// ends the pull at once.
QCoro::Task<void> refreshCenter(QPointer<NotificationCenter> center) {
    if (!center) co_return;
    auto refreshing = center->refresh();
    co_await refreshing;
}
} // namespace

NotificationsInboxView::NotificationsInboxView(QWidget *parent)
    : QWidget(parent), center_(&NotificationBell::center()) {
    setObjectName(QStringLiteral("NotificationsInboxView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *tune = new IconButton(kTuneGlyph, QStringLiteral("Notification preferences"), this);
    tune->setObjectName(QStringLiteral("inboxPreferences"));
    preferences_ = tune;
    connect(tune, &QAbstractButton::clicked, this, [this] {
        if (auto *nav = PhoneNavigator::of(this)) nav->open(RouteRequests::settingsNotifications());
    });
    outer->addWidget(new SubAppBar(QStringLiteral("Notifications"), this, false, {tune}));

    scroll_ = staffScrollArea(this, QStringLiteral("inboxScroll"));
    outer->addWidget(scroll_, 1);
    const CentredColumn frame = centredColumn(720, {16, 12, 16, 32}, 12);
    QWidget *column = frame.column;
    QVBoxLayout *col = frame.layout;
    scroll_->setWidget(frame.content);
    // Captures a copy of the guarded pointer instead of this, so the refresh does not depend on
    // the view.
    pull_ = new PullToRefresh(scroll_, [guard = center_] { return refreshCenter(guard); });

    auto *header = new QHBoxLayout;
    auto *lead = new QLabel(QStringLiteral("Updates from your shop"), column);
    lead->setFont(phoneFont(15, 700));
    header->addWidget(lead, 1);
    markAll_ = new PhoneButton(QStringLiteral("Mark all read"), PhoneButton::Kind::Text, column);
    markAll_->setObjectName(QStringLiteral("inboxMarkAll"));
    connect(markAll_, &QPushButton::clicked, this, [this] {
        if (center_) fireAndForget(center_->markAllRead(), QStringLiteral("Marking every notice read"));
    });
    header->addWidget(markAll_);
    col->addLayout(header);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    all_ = new PhoneChip(QStringLiteral("All"), column);
    all_->setObjectName(QStringLiteral("inboxChipAll"));
    unread_ = new PhoneChip(QStringLiteral("Unread (0)"), column);
    unread_->setObjectName(QStringLiteral("inboxChipUnread"));
    connect(all_, &QAbstractButton::clicked, this, [this] { setUnreadOnly(false); });
    connect(unread_, &QAbstractButton::clicked, this, [this] { setUnreadOnly(true); });
    chips->addWidget(all_);
    chips->addWidget(unread_);
    chips->addStretch(1);
    col->addLayout(chips);

    errorRow_ = new QWidget(column);
    errorRow_->setObjectName(QStringLiteral("inboxError"));
    auto *errorLine = new QHBoxLayout(errorRow_);
    errorLine->setContentsMargins(0, 0, 0, 0);
    errorText_ = new QLabel(errorRow_);
    errorText_->setObjectName(QStringLiteral("inboxErrorText"));
    errorText_->setWordWrap(true);
    errorText_->setFont(phoneFont(13));
    errorText_->setStyleSheet(QStringLiteral("color: #BA1A1A;"));
    retry_ = new PhoneButton(QStringLiteral("Retry"), PhoneButton::Kind::Text, errorRow_);
    retry_->setObjectName(QStringLiteral("inboxRetry"));
    connect(retry_, &QPushButton::clicked, this, [this] {
        if (center_) fireAndForget(center_->refresh(), QStringLiteral("Refreshing notifications"));
    });
    errorLine->addWidget(errorText_, 1);
    errorLine->addWidget(retry_);
    col->addWidget(errorRow_);

    skeleton_ = new SkeletonList(5, false, {}, true, column);
    col->addWidget(skeleton_);
    emptyAll_ = new EmptyStatePlaceholder(phoneGlyphs::kBell, QStringLiteral("You\u2019re all caught up"), kEmptyMessage,
                                          column);
    emptyAll_->setObjectName(QStringLiteral("inboxEmptyAll"));
    emptyUnread_ = new EmptyStatePlaceholder(phoneGlyphs::kBell, QStringLiteral("No unread notifications"), kEmptyMessage,
                                             column);
    emptyUnread_->setObjectName(QStringLiteral("inboxEmptyUnread"));
    col->addWidget(emptyAll_);
    col->addWidget(emptyUnread_);
    cards_ = new QVBoxLayout;
    cards_->setSpacing(10);
    col->addLayout(cards_);
    col->addStretch(1);

    // Connected before the first rebuild, which gives the chips, error row and placeholders their
    // initial state. With this as context, the connection ends with the view.
    if (center_) connect(center_, &NotificationCenter::changed, this, [this] { rebuild(); });
    rebuild();
}

void NotificationsInboxView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A page is shown again each time the user comes back to it; the flag limits the start to the
    // first time.
    if (started_) return;
    started_ = true;
    // After the first frame: the centre normally runs already, and then this does nothing.
    QPointer<NotificationsInboxView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->center_) fireAndForget(self->center_->start(), QStringLiteral("Starting the inbox"));
    });
}

NotificationCenter *NotificationsInboxView::center() const { return center_; }

// Keeps the centre's order. With A read and B unread, "All" gives A and B, and "Unread" gives only
// B. Read state is asked of the centre by id, not taken from the notice's readAt.
QList<ShopNotice> NotificationsInboxView::visibleNotices() const {
    QList<ShopNotice> out;
    if (!center_) return out;
    for (const ShopNotice &n : center_->items())
        if (!unreadOnly_ || !center_->isRead(n.id)) out << n;
    return out;
}

QStringList NotificationsInboxView::cardIds() const { return cardIds_; }

// Reads the state back from the widgets that rebuild showed or hid. isVisibleTo asks whether a
// widget would appear if the content were on screen, so the answer also holds while the page
// itself is hidden.
QString NotificationsInboxView::bodyState() const {
    QWidget *content = scroll_->widget();
    if (skeleton_->isVisibleTo(content)) return QStringLiteral("skeleton");
    if (emptyAll_->isVisibleTo(content) || emptyUnread_->isVisibleTo(content)) return QStringLiteral("empty");
    return QStringLiteral("list");
}

// These texts repeat the titles given to the two placeholders in the constructor and must be
// changed together with them.
QString NotificationsInboxView::emptyTitle() const {
    QWidget *content = scroll_->widget();
    if (emptyAll_->isVisibleTo(content)) return QStringLiteral("You\u2019re all caught up");
    if (emptyUnread_->isVisibleTo(content)) return QStringLiteral("No unread notifications");
    return {};
}

// isHidden looks at the row's own flag, so an error is reported even before the page is on screen.
QString NotificationsInboxView::errorText() const { return errorRow_->isHidden() ? QString() : errorText_->text(); }

// Rebuilds even when the value stays the same, since rebuild sets both chips' checked state from
// unreadOnly_, whatever the click did to them.
void NotificationsInboxView::setUnreadOnly(bool on) {
    unreadOnly_ = on;
    rebuild();
}

// Safe to repeat at any time and without a centre, when it shows an empty state. Cards are matched
// to notices by id through byId_. Emptying cards_ deletes only the layout items, not the widgets,
// so unchanged cards can be put back in the new order.
void NotificationsInboxView::rebuild() {
    const bool loading = center_ && center_->loading();
    const std::optional<QString> error = center_ ? center_->error() : std::nullopt;
    // Counted over all items and not the filtered list, so the chip's number is the same under
    // both filters. The "mark all" button goes by the centre's own unreadCount instead.
    int unread = 0;
    if (center_)
        for (const ShopNotice &n : center_->items())
            if (!center_->isRead(n.id)) ++unread;
    markAll_->setEnabled(center_ && center_->unreadCount() != 0 && !loading);
    all_->setChecked(!unreadOnly_);
    unread_->setChecked(unreadOnly_);
    unread_->setText(QStringLiteral("Unread (%1)").arg(unread));
    unread_->updateGeometry();
    errorText_->setText(error.value_or(QString()));
    errorRow_->setVisible(error.has_value());

    const QList<ShopNotice> notices = visibleNotices();
    // At most one of these three shows, and only while no notice is listed. A refresh with three
    // cards on screen keeps them; with none it shows the skeleton, and once loading ends the
    // placeholder for the current filter.
    skeleton_->setVisible(loading && notices.isEmpty());
    emptyAll_->setVisible(!loading && notices.isEmpty() && !unreadOnly_);
    emptyUnread_->setVisible(!loading && notices.isEmpty() && unreadOnly_);

    // A card stays while its notice and its read mark are unchanged; the others are made
    // again and the gone ones dropped, the scroll position kept.
    const int scrolled = scroll_->verticalScrollBar()->value();
    while (QLayoutItem *item = cards_->takeAt(0)) delete item;
    QHash<QString, Card> kept;
    QList<QWidget *> widgets;
    QStringList ids;
    for (const ShopNotice &n : notices) {
        const bool read = center_->isRead(n.id);
        Card card = byId_.value(n.id);
        // A new card is needed when the id is new, its content or read mark differs, or the id
        // already occurred in this pass. The last case matters because one widget cannot stand at
        // two places in the layout.
        if (!card.widget || !(card.notice == n) || card.read != read || kept.contains(n.id)) {
            // A copy for the click handler to capture, as n refers into a list that is gone when
            // this function returns.
            const ShopNotice notice = n;
            card = {notice, read, new NoticeCard(notice, read, [this, notice] { open(notice); }, skeleton_->parentWidget())};
        }
        kept.insert(n.id, card);
        cards_->addWidget(card.widget);
        card.widget->show();
        widgets << card.widget;
        ids << n.id;
    }
    // Compares with the previous pass's widgets, so replaced cards go as well as those whose
    // notice vanished or was filtered out. deleteLater is needed because a tap can lead here while
    // the card's own mouse handler is still running; hiding removes it from view until then.
    for (QWidget *card : std::as_const(cardWidgets_)) {
        if (widgets.contains(card)) continue;
        card->hide();
        card->deleteLater();
    }
    byId_ = kept;
    cardWidgets_ = widgets;
    cardIds_ = ids;
    // The content is resized first, because the scroll bar limits a value to its current range and
    // an outdated range could cut the restored position short.
    scroll_->widget()->adjustSize();
    scroll_->verticalScrollBar()->setValue(scrolled);
}

void NotificationsInboxView::open(const ShopNotice &notice) {
    fireAndForget(NoticeOpener::open(QPointer<QWidget>(this), center_, notice), QStringLiteral("Opening a notice"));
}

} // namespace corvela
