#pragma once

#include <QAbstractButton>

#include <functional>

namespace corvela {

// The bell with the unread count of the notification centre; a tap opens the inbox.
class NotificationCenter;

class NotificationBell : public QAbstractButton {
    Q_OBJECT
public:
    using CountSource = std::function<int()>;
    // Reads the notification centre unless told otherwise.
    explicit NotificationBell(QWidget *parent = nullptr, CountSource count = {});

    // The centre that bells made from now on follow; nothing restores the process's own.
    static void useCenter(NotificationCenter *center);
    // The centre that bells follow now.
    static NotificationCenter &center();

    // Empty at 0, the count below 100, "99+" from 100 on.
    static QString badgeText(int count);
    // "Notifications" at 0, else "Notifications, <n> unread".
    static QString tooltipFor(int count);

    int count() const { return count_; }
    QString shownBadge() const { return badgeText(count_); }
    QSize sizeHint() const override { return {44, 44}; }

public slots:
    void rebuild();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CountSource source_;
    int count_ = 0;
};

} // namespace corvela
