/*
 * Places items in lines and starts a new line when the next item would not fit. Measuring and
 * placing share arrange(): heightForWidth() runs it without applying, setGeometry() with, so the
 * height reported for a width matches the lines really laid out. The layout owns its items.
 */
#include "desktop/controls/flow_layout.h"

#include <QWidget>

#include <vector>

namespace corvela::desk {

FlowLayout::FlowLayout(QWidget *parent, int hSpacing, int vSpacing)
    : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// takeAt() returns null once the list is empty, which ends the loop. An item taken out belongs to
// the taker, hence the delete.
FlowLayout::~FlowLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// Room for the widest and for the tallest item, not for all of them: 80x20 and 50x30 give 80x30
// plus margins.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Placed {
        QLayoutItem *item;
        QSize hint;
        int x;
    };
    // The lines first; then each item is centred in its line's height, and the last one of
    // a line that asks for it stands at the line's right end.
    std::vector<std::vector<Placed>> lines(1);
    int x = area.x();
    for (QLayoutItem *item : items_) {
        // isHidden() rather than !isVisible(): before the parent is shown its children are not
        // visible, yet they must be measured.
        if (item->widget() && item->widget()->isHidden()) continue;
        const QSize hint = item->sizeHint();
        // QRect::right() is one less than the true edge, hence the + 1. In 200 px with spacing 8,
        // items of 90, 90 and 60 start at 0, 98 and 196; the third would end at 256, so it wraps.
        // An item wider than the area stays on its line if it is the first there.
        if (x + hint.width() > area.right() + 1 && !lines.back().empty()) {
            lines.emplace_back();
            x = area.x();
        }
        lines.back().push_back({item, hint, x});
        x += hint.width() + hSpacing_;
    }
    int y = area.y(), lineHeight = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        if (l > 0) y += lineHeight + vSpacing_;
        lineHeight = 0;
        for (const Placed &p : lines[l]) lineHeight = std::max(lineHeight, p.hint.height());
        for (size_t i = 0; apply && i < lines[l].size(); ++i) {
            const Placed &p = lines[l][i];
            const bool right = i + 1 == lines[l].size() && (p.item->alignment() & Qt::AlignRight);
            // The max keeps an item from moving left over its neighbour.
            const int left = right ? std::max(p.x, area.right() + 1 - p.hint.width()) : p.x;
            p.item->setGeometry(QRect(QPoint(left, y + (lineHeight - p.hint.height()) / 2), p.hint));
        }
    }
    const QMargins m = contentsMargins();
    // y already includes the top margin, so only the bottom one is added.
    return y + lineHeight - rect.y() + m.bottom();
}

} // namespace corvela::desk
