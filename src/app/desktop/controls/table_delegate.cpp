/*
 * Measures and paints table cells by kind: pill, avatar with name, or text with an optional
 * trailing part. cellWidth and paintCell are a pair: what one adds for padding, gaps and digit
 * slots the other must use, or text is cut in a column sized to fit. For text cells paintCell
 * calls cellWidth itself to choose between the whole cell and its short form. Pills and avatars go
 * through the static helpers of Pill and PersonAvatar, which draw with the font set on the painter
 * beforehand.
 */
#include "desktop/controls/table_delegate.h"

#include "desktop/controls/person_avatar.h"
#include "desktop/controls/pill.h"
#include "desktop/controls/table_model.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

namespace corvela::desk {

namespace {

// Only 0 to 9, the characters the slot width is measured from; QChar::isDigit would accept digits
// of other scripts.
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Manrope's digits are proportional: give every digit the widest digit's slot so that
// the figures of a column line up.
void drawTabular(QPainter &p, const QRect &r, const QString &text, Qt::Alignment align) {
    const QFontMetrics fm(p.font());
    int slot = 0;
    for (char d = '0'; d <= '9'; ++d) slot = std::max(slot, fm.horizontalAdvance(QChar(d)));
    int width = 0;
    for (QChar c : text) width += isDigit(c) ? slot : fm.horizontalAdvance(c);
    // Too wide for slots: falls back to ordinary elided text, giving up the digit alignment.
    if (width > r.width()) {
        p.drawText(r, int(align | Qt::AlignVCenter), fm.elidedText(text, Qt::ElideRight, r.width()));
        return;
    }
    // QRect::right() is the last pixel inside, so the edge is one further.
    int x = (align & Qt::AlignRight) ? r.right() + 1 - width : r.left();
    // Drawing at a point takes a baseline, so the vertical centring is done by hand.
    const int baseline = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
    for (QChar c : text) {
        const int adv = fm.horizontalAdvance(c);
        if (isDigit(c)) {
            // Centres the digit in its slot: one 5 px wide in a 9 px slot starts 2 px in.
            p.drawText(QPoint(x + (slot - adv) / 2, baseline), QString(c));
            x += slot;
        } else {
            p.drawText(QPoint(x, baseline), QString(c));
            x += adv;
        }
    }
}

// Measuring asks for the same few fonts again and again.
const QFontMetrics &textMetrics(int weight) {
    // Kept for the life of the program, one entry per weight. Map entries do not move, so returned
    // references stay valid as others are added.
    static std::map<int, QFontMetrics> metrics;
    auto it = metrics.find(weight);
    if (it == metrics.end()) it = metrics.emplace(weight, QFontMetrics(desktopFont(14, weight))).first;
    return it->second;
}

} // namespace

int TableDelegate::cellWidth(const TableCell &cell, bool numeric, const QPaintDevice *device) {
    int content = 0;
    switch (cell.kind) {
    case TableCell::Kind::Pill:
        content = int(std::ceil(Pill::pillSize(Pill::pillFont(device), cell.text).width()));
        break;
    case TableCell::Kind::Avatar:
        // Avatar, a gap of 10 and the name, as paintCell lays them out.
        content = kAvatarSize + 10 + textMetrics(cell.weight).horizontalAdvance(cell.text);
        break;
    case TableCell::Kind::Text: {
        const QFontMetrics &fm = textMetrics(cell.weight);
        // The same test as in paintCell: a numeric cell with a trailing part is not drawn in
        // slots, so it is not measured in them.
        if (numeric && cell.trailing.isEmpty()) {
            int slot = 0;
            for (char d = '0'; d <= '9'; ++d) slot = std::max(slot, fm.horizontalAdvance(QChar(d)));
            for (QChar c : cell.text) content += isDigit(c) ? slot : fm.horizontalAdvance(c);
        } else {
            content = fm.horizontalAdvance(cell.text);
            if (!cell.trailing.isEmpty())
                content += fm.horizontalAdvance(QStringLiteral("  ")) + fm.horizontalAdvance(cell.trailing);
        }
        break;
    }
    }
    // One pixel of slack: text measured to the pixel may still be elided by rounding.
    return content + 2 * kCellPadding + 1;
}

TableDelegate::TableDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// Width 0 because columns are not sized from this hint; only the height matters.
QSize TableDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const { return {0, rowHeight_}; }

void TableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    // Columns past the end of the list count as not numeric.
    const bool numeric = index.column() < int(numeric_.size()) && numeric_[index.column()];
    paintCell(*painter, option.rect, index.data(TableModel::kCellRole).value<TableCell>(), numeric, option.widget);
}

void TableDelegate::paintCell(QPainter &p, const QRect &rect, const TableCell &cell, bool numeric,
                              const QWidget *place) const {
    const QRect r = rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
    // Too narrow for anything between the paddings. Returning before save() keeps the painter's
    // state stack balanced.
    if (r.width() <= 0) return;
    const Qt::Alignment align = numeric ? Qt::AlignRight : Qt::AlignLeft;
    p.save();
    // Clips to the full box, padding included, so overlong pill or trailing text cannot run into
    // the next column.
    p.setClipRect(rect);
    const QColor color = cell.color.value_or(kTextPrimary);
    switch (cell.kind) {
    case TableCell::Kind::Pill: {
        const QFont f = Pill::pillFont(p.device());
        p.setFont(f);
        QSizeF size = Pill::pillSize(f, cell.text);
        // In a narrow column the pill shrinks to the space left; its text is not elided but
        // clipped at the cell's edge.
        size.setWidth(std::min<double>(size.width(), r.width()));
        const double x = numeric ? r.right() + 1 - size.width() : r.left();
        const QRectF box(x, r.top() + (r.height() - size.height()) / 2.0, size.width(), size.height());
        QColor fill = cell.fill.value_or(color);
        // Only the fill derived from the text colour is thinned; a given fill keeps its own
        // opacity.
        if (!cell.fill) fill.setAlphaF(0.12f);
        Pill::paintPill(p, box, cell.text, color, fill);
        break;
    }
    case TableCell::Kind::Avatar: {
        const int s = kAvatarSize;
        const QRectF circle(r.left(), r.top() + (r.height() - s) / 2.0, s, s);
        // The rule PersonAvatar uses for its own font: 26 * 0.36 + 0.5 = 9.86, cut to 9 px.
        p.setFont(desktopFont(std::max(1, int(s * 0.36 + 0.5)), 600));
        PersonAvatar::paintAvatar(p, circle, PersonAvatar::initials(cell.text), place);
        const QRect text = r.adjusted(s + 10, 0, 0, 0);
        // The initials' font is still set and must be replaced before the name is measured and
        // drawn.
        p.setFont(desktopFont(14, cell.weight));
        p.setPen(color);
        p.drawText(text, int(Qt::AlignLeft | Qt::AlignVCenter),
                   QFontMetrics(p.font()).elidedText(cell.text, Qt::ElideRight, std::max(0, text.width())));
        break;
    }
    case TableCell::Kind::Text: {
        // Where the whole cell does not fit, its shorter form shows: the phone after a
        // name goes whole or not at all.
        const bool whole = cellWidth(cell, numeric, place) <= rect.width();
        const TableCell shown = whole ? cell : cell.shortForm();
        p.setFont(desktopFont(14, shown.weight));
        p.setPen(color);
        const QFontMetrics fm(p.font());
        if (numeric && shown.trailing.isEmpty()) {
            drawTabular(p, r, shown.text, align);
            break;
        }
        // The short form may still be too wide, so it is elided as well.
        const QString main = fm.elidedText(shown.text, Qt::ElideRight, r.width());
        // With a trailing part the text starts at the left even in a numeric column, since the
        // trailing part is placed from its end.
        p.drawText(r, int((shown.trailing.isEmpty() ? align : Qt::AlignLeft) | Qt::AlignVCenter), main);
        if (!shown.trailing.isEmpty()) {
            const int gap = fm.horizontalAdvance(QStringLiteral("  "));
            p.setPen(kTextSecondary);
            // Starts after the width actually drawn plus two spaces, the gap cellWidth allows for.
            p.drawText(r.adjusted(fm.horizontalAdvance(main) + gap, 0, 0, 0), int(Qt::AlignLeft | Qt::AlignVCenter),
                       shown.trailing);
        }
        break;
    }
    }
    p.restore();
}

} // namespace corvela::desk
