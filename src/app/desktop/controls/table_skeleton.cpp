/*
 * Shows grey bars in place of a table's rows while it loads, on a canvas handed to a Shimmer.
 * setColumnRects rebuilds the bars only when the number of columns changes, and place, also run on
 * every resize, sets their geometry.
 */
#include "desktop/controls/table_skeleton.h"

#include "ui/shimmer.h"
#include "ui/skeleton_box.h"

#include <QVBoxLayout>

namespace corvela::desk {

TableSkeleton::TableSkeleton(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("table-skeleton"));
    canvas_ = new QWidget;
    shimmer_ = new Shimmer(canvas_, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shimmer_);
}

void TableSkeleton::setColumnRects(std::vector<QRect> rects, int rowHeight) {
    rowHeight_ = rowHeight;
    if (rects.size() != rects_.size()) {
        for (QWidget *b : bars_) delete b;
        bars_.clear();
        // Row by row, the layout that place counts on when it reads bars_[r * cols + c].
        for (int r = 0; r < kRows; ++r)
            for (size_t c = 0; c < rects.size(); ++c) bars_.push_back(new SkeletonBox(std::nullopt, 14, 7, false, canvas_));
    }
    rects_ = std::move(rects);
    place();
}

void TableSkeleton::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

// Bars take 60 to 90 % of the padded cell: row 1, column 2 gives 13 % 4 = 1, so 70 %.
void TableSkeleton::place() {
    const int cols = int(rects_.size());
    for (int r = 0; r < kRows && cols > 0; ++r) {
        for (int c = 0; c < cols; ++c) {
            QWidget *bar = bars_[r * cols + c];
            const QRect cell = rects_[c].adjusted(8, 0, -8, 0);
            // Bars of different lengths read as text rather than as a grid.
            const int width = std::max(8, cell.width() * (60 + ((r * 7 + c * 3) % 4) * 10) / 100);
            bar->setGeometry(cell.left(), r * rowHeight_ + (rowHeight_ - 14) / 2, width, 14);
            // The 8 px minimum would otherwise leave a stub in a column of no width.
            bar->setVisible(rects_[c].width() > 0);
        }
    }
}

} // namespace corvela::desk
