#pragma once

#include "features/notifications/models/shop_notice.h"

#include <QPointer>
#include <QHash>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace corvela {

class EmptyStatePlaceholder;
class NotificationCenter;
class PhoneButton;
class PhoneChip;
class PullToRefresh;
class SkeletonList;

// The in-app inbox over the notification centre: "All" or only the unread notices, read
// marks one by one or all at once, and a tap opens what a notice is about.
class NotificationsInboxView : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsInboxView(QWidget *parent = nullptr);

    NotificationCenter *center() const;
    // The notices listed now, in order.
    QList<ShopNotice> visibleNotices() const;
    QStringList cardIds() const;
    PhoneButton *markAllButton() const { return markAll_; }
    PhoneChip *allChip() const { return all_; }
    PhoneChip *unreadChip() const { return unread_; }
    QPushButton *retryButton() const { return retry_; }
    QAbstractButton *preferencesButton() const { return preferences_; }
    QScrollArea *scrollArea() const { return scroll_; }
    // "skeleton", "empty" or "list".
    QString bodyState() const;
    QString emptyTitle() const;
    QString errorText() const;
    bool unreadOnly() const { return unreadOnly_; }
    void rebuild();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setUnreadOnly(bool on);
    void open(const ShopNotice &notice);

    QPointer<NotificationCenter> center_;
    PhoneButton *markAll_;
    PhoneChip *all_;
    PhoneChip *unread_;
    QWidget *errorRow_;
    QLabel *errorText_;
    QPushButton *retry_;
    QAbstractButton *preferences_;
    QScrollArea *scroll_;
    PullToRefresh *pull_;
    SkeletonList *skeleton_;
    EmptyStatePlaceholder *emptyAll_;
    EmptyStatePlaceholder *emptyUnread_;
    QVBoxLayout *cards_;
    QList<QWidget *> cardWidgets_;
    QStringList cardIds_;
    // Each shown card by notice id, with what it shows.
    struct Card {
        ShopNotice notice;
        bool read = false;
        QWidget *widget = nullptr;
    };
    QHash<QString, Card> byId_;
    bool unreadOnly_ = false;
    bool started_ = false;
};

} // namespace corvela
