#pragma once

#include <QAbstractButton>

namespace corvela::desk {

// One order in a detail pane: its identifier over a line of facts, a chevron at the
// end; pressing it opens the order.
class OrderLinkRow : public QAbstractButton {
    Q_OBJECT
public:
    OrderLinkRow(const QString &orderId, const QString &facts, QWidget *parent = nullptr);
    QString orderId() const { return text(); }
    QString facts() const { return facts_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString facts_;
    bool hovered_ = false;
};

} // namespace corvela::desk
