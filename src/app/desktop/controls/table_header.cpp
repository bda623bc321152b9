/*
 * Paints a table's header row in one widget and lays buttons that draw nothing over the sortable
 * columns to catch clicks. Columns, rectangles and sort state arrive through separate setters in
 * any order, and slot i of columns_, rects_ and buttons_ stands for the same column. A click only
 * emits sortRequested; the chevron changes once setSort is called in answer.
 */
#include "desktop/controls/table_header.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace corvela::desk {

namespace {

constexpr char16_t kChevronUp = 0xE5CE;
constexpr char16_t kChevronDown = 0xE5CF;
constexpr int kPad = 8;
constexpr int kChevron = 14;

// A click target over a header cell; the header paints the cell.
class SortButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override is needed; drawing nothing
    // lets the header's label show through.
    void paintEvent(QPaintEvent *) override {}
};

// Shared by paintEvent and labelWidth, so a column is measured in the font it is drawn with.
QFont labelFont() { return desktopFont(11, 700, 0.6); }

} // namespace

TableHeader::TableHeader(QWidget *parent) : QWidget(parent) { setFixedHeight(kHeight); }

void TableHeader::setColumns(std::vector<Column> columns) {
    for (QAbstractButton *b : buttons_) delete b;
    buttons_.clear();
    columns_ = std::move(columns);
    for (int i = 0; i < int(columns_.size()); ++i) {
        if (!columns_[i].sortable) {
            // The null slot keeps buttons_ in step with columns_, so an index means the same
            // column in both.
            buttons_.push_back(nullptr);
            continue;
        }
        auto *b = new SortButton(this);
        b->setObjectName(QStringLiteral("sort-") + QString::number(i));
        b->setAccessibleName(QStringLiteral("Sort by ") + columns_[i].label);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QAbstractButton::clicked, this, [this, i] { emit sortRequested(i); });
        buttons_.push_back(b);
    }
    // The new buttons have no geometry yet, so the last rectangles are applied again; until some
    // are set, the buttons stay hidden.
    setColumnRects(rects_);
}

void TableHeader::setSort(std::optional<int> column, bool ascending) {
    sort_ = column;
    ascending_ = ascending;
    update();
}

void TableHeader::setColumnRects(std::vector<QRect> rects) {
    rects_ = std::move(rects);
    for (int i = 0; i < int(buttons_.size()); ++i) {
        if (!buttons_[i]) continue;
        // There may be fewer rectangles than columns; a column without one, or with an empty one,
        // must not keep a live click target.
        if (i < int(rects_.size()) && rects_[i].width() > 0) {
            buttons_[i]->setGeometry(rects_[i].left(), 0, rects_[i].width(), height());
            buttons_[i]->show();
        } else {
            buttons_[i]->hide();
        }
    }
    update();
}

QAbstractButton *TableHeader::sortButton(int column) const {
    return column >= 0 && column < int(buttons_.size()) ? buttons_[column] : nullptr;
}

void TableHeader::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Rounded at the top, like the card it heads (1 px inside its outline).
    const QRectF r = QRectF(rect());
    const double radius = kCardRadius - 1;
    QPainterPath path;
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() + 1 - radius, r.top());
    path.arcTo(QRectF(r.right() + 1 - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right() + 1, r.bottom() + 1);
    path.closeSubpath();
    QColor fill = desktopThemeAt(this)->brand().surface;
    fill.setAlphaF(0.6f);
    // Opaque white goes first, so the 60 % surface tint does not mix with whatever lies behind the
    // header.
    p.fillPath(path, Qt::white);
    p.fillPath(path, fill);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, height() - 1, width(), 1), kLine);

    const QFont font = labelFont();
    const QFontMetrics fm(font);
    for (int i = 0; i < int(columns_.size()) && i < int(rects_.size()); ++i) {
        if (rects_[i].width() <= 0) continue; // left out for want of room
        const QRect cell = rects_[i].adjusted(kPad, 0, -kPad, -1);
        const bool sorted = sort_ && *sort_ == i;
        const int chevron = sorted ? kChevron + 2 : 0;
        const QString label = fm.elidedText(columns_[i].label.toUpper(), Qt::ElideRight,
                                            std::max(0, cell.width() - chevron));
        const int labelWidth = fm.horizontalAdvance(label);
        // A numeric label ends at the cell's right edge, chevron included; the + 1 is there
        // because QRect::right() is left + width - 1. In a rectangle 100 px wide at 0, a sorted 30
        // px label starts at 92 - 30 - 16 = 46 and its chevron fills 78 to 92.
        const int x = columns_[i].numeric ? cell.right() + 1 - labelWidth - chevron : cell.left();
        p.setFont(font);
        p.setPen(kTextSecondary);
        p.drawText(QRect(x, cell.top(), labelWidth + 1, cell.height()), int(Qt::AlignLeft | Qt::AlignVCenter), label);
        if (sorted) {
            p.setFont(iconFont(kChevron));
            p.drawText(QRect(x + labelWidth + 2, cell.top(), kChevron, cell.height()), int(Qt::AlignCenter),
                       glyphText(ascending_ ? kChevronUp : kChevronDown));
        }
    }
}

int TableHeader::labelWidth(int column) const {
    if (column < 0 || column >= int(columns_.size())) return 0;
    // Room for the chevron is counted even while the column is unsorted, so sorting it does not
    // cut the label. A sortable 50 px label asks for 50 + 16 + 16 + 1 = 83.
    const int chevron = columns_[column].sortable ? kChevron + 2 : 0;
    return QFontMetrics(labelFont()).horizontalAdvance(columns_[column].label.toUpper()) + chevron + 2 * kPad + 1;
}

} // namespace corvela::desk
