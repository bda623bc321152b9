#pragma once

#include <QHash>
#include <QWidget>

class QAction;
class QStackedWidget;

namespace corvela {
class NotificationCenter;
}

namespace corvela::desk {

class DesktopPage;
class NoticeList;
class NoticeRow;
class PillToggleGroup;

// The in-app inbox of the signed-in user, read from the notification centre on every
// change: all or only unread notices, marking read one by one or all at once, a fresh
// fetch, and a jump from an order or payment notice to its order.
class NotificationsPage : public QWidget {
    Q_OBJECT
public:
    // `center` is the process-wide centre unless given.
    explicit NotificationsPage(QWidget *parent = nullptr, NotificationCenter *center = nullptr);

    bool unreadOnly() const { return unreadOnly_; }
    // The rows shown, top to bottom.
    QList<NoticeRow *> rows() const;

private:
    void rebuild();
    void activate(const QString &id);

    NotificationCenter *center_;
    bool unreadOnly_ = false;
    DesktopPage *frame_;
    QAction *markAll_;
    PillToggleGroup *filter_;
    QStackedWidget *states_;
    QWidget *empty_;
    NoticeList *list_;
    QHash<QString, NoticeRow *> rows_;
};

} // namespace corvela::desk
