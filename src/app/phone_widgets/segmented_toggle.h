/*
 * Declares a switch between two labels that holds its choice as index 0 or 1, starting at 0.
 */
#pragma once

#include <QWidget>

namespace corvela {

// Two segments side by side, exactly one selected.
class SegmentedToggle : public QWidget {
    Q_OBJECT
public:
    SegmentedToggle(const QString &first, const QString &second, QWidget *parent = nullptr);
    int selected() const { return selected_; }
    void setSelected(int index);
    QSize sizeHint() const override { return {240, 44}; }

signals:
    // Sent for taps and for setSelected() alike, once selected() already returns the new index.
    void selectedChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString labels_[2];
    int selected_ = 0;
};

} // namespace corvela
