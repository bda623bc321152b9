#pragma once

#include "features/notifications/models/shop_notice.h"

#include <QColor>
#include <QFrame>

#include <functional>

class QLabel;

namespace corvela {

// The inbox's accents: the shop's colour where it reads on the page, else a fixed one.
struct InboxColours {
    QColor accent; // icons, chip tint, unread dot
    QColor title;
    static InboxColours of(const QWidget *place);
};

// One notice in the inbox: its kind's icon, title (bold while unread), message, date
// and, while unread, a dot. A tap opens it.
class NoticeCard : public QFrame {
    Q_OBJECT
public:
    NoticeCard(const ShopNotice &notice, bool read, std::function<void()> onOpen, QWidget *parent = nullptr);
    const QString &noticeId() const { return id_; }
    bool unreadDotShown() const;
    // The kind's Material Icons glyph.
    static char16_t kindGlyph(ShopNoticeKind kind);
    // The creation time as a short local date; empty without one.
    static QString dateText(const std::optional<QDateTime> &createdAt);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString id_;
    std::function<void()> onOpen_;
    QWidget *dot_ = nullptr;
};

} // namespace corvela
