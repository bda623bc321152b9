#pragma once

#include <QWidget>

namespace corvela {

// A row that the finger can drag from right to left; far enough, and it asks to be
// removed. A light red band with a bin shows behind it while it moves.
class NewOrderSwipeRow : public QWidget {
    Q_OBJECT
public:
    NewOrderSwipeRow(QWidget *content, QWidget *parent = nullptr);
    QWidget *content() const { return content_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void swiped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setOffset(int offset);
    QWidget *content_;
    int offset_ = 0;
    int pressX_ = -1;
};

} // namespace corvela
