#pragma once

#include <QWidget>

class QVBoxLayout;

namespace corvela::desk {

// The rows of the inbox one under another, with a divider between rows.
class NoticeList : public QWidget {
    Q_OBJECT
public:
    explicit NoticeList(QWidget *parent = nullptr);
    // Puts exactly these widgets in this order, taking the others out (not deleting them).
    void setRows(const QList<QWidget *> &rows);
    QList<QWidget *> rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *layout_;
    QList<QWidget *> rows_;
};

} // namespace corvela::desk
