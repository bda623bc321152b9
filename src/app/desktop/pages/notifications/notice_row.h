#pragma once

#include "features/notifications/models/shop_notice.h"

#include <QWidget>

class QLabel;

namespace corvela::desk {

// One inbox row: the kind's icon, the title (strong while unread), the message, the age
// and, while unread, an accent dot. A press (or Enter) emits `activated`.
class NoticeRow : public QWidget {
    Q_OBJECT
public:
    explicit NoticeRow(QWidget *parent = nullptr);

    void setNotice(const ShopNotice &notice, bool read, const QString &when);
    const ShopNotice &notice() const { return notice_; }
    bool isUnreadShown() const { return !read_; }
    QString titleText() const;
    QString whenText() const;

signals:
    void activated(const QString &id);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ShopNotice notice_;
    bool read_ = false;
    bool hovered_ = false;
    QLabel *icon_, *title_, *message_, *when_;
    QWidget *dot_;
};

} // namespace corvela::desk
