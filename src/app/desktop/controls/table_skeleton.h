#pragma once

#include <QWidget>

#include <vector>

namespace corvela {
class Shimmer;
}

namespace corvela::desk {

// The loading body of a table: 8 placeholder rows with one 14 px bar per column, laid
// out with the columns' widths.
class TableSkeleton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 8;

    explicit TableSkeleton(QWidget *parent = nullptr);
    void setColumnRects(std::vector<QRect> rects, int rowHeight);
    Shimmer *shimmer() const { return shimmer_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    Shimmer *shimmer_;
    QWidget *canvas_;
    std::vector<QWidget *> bars_;
    std::vector<QRect> rects_;
    int rowHeight_ = 44;
};

} // namespace corvela::desk
