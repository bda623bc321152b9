/*
 * Turns a receipt into positioned lines and dashed rules, then paints them on a paged device.
 * blocksOf() lists the content from top to bottom, measure() gives each block its size and boxes,
 * and build() stacks the blocks and breaks A4 pages; paint() afterwards draws the stored boxes
 * without wrapping again. Positions are kept in points, and Measure and paint() convert with the
 * same factor, the device's dpi over 72. Both take their fonts from ReceiptLayout::font, which
 * keeps the painted text in step with its measured boxes.
 */
#include "features/receipts/receipt_layout.h"

#include "core/errors.h"
#include "core/formatters/formatters.h"
#include "ui/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace corvela {

namespace {

// The two faces, loaded from the bundle at first use and kept for the process.
struct ReceiptFaces {
    QString body;
    QString heading;
};

// Returns the family name that the font database reports for the file, since QFont selects a face
// by family and not by path. A failed load gives a negative id and is raised as a StateError
// instead of letting another font step in unnoticed.
QString loadFace(const QString &resource) {
    const int id = QFontDatabase::addApplicationFont(resource);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) throw StateError(QStringLiteral("The receipt font %1 could not be loaded.").arg(resource));
    return families.first();
}

const ReceiptFaces &faces() {
    // The bundle's emoji face stands behind both, as it does on the screens.
    registerBundledFonts();
    // Both faces are loaded together on the first successful call. If loading throws, the static
    // stays uninitialised and the next call tries again.
    static const ReceiptFaces loaded{loadFace(QStringLiteral(":/fonts/DejaVuSansMono.ttf")),
                                     loadFace(QStringLiteral(":/fonts/Manrope-ExtraBold.ttf"))};
    return loaded;
}

// One vertical slice of the receipt before it is measured. A line uses text and centred, a row
// uses text and value, a space uses height alone, and a rule needs just its kind. The helpers
// below fill the fields by position, so a field inserted in the middle would shift their values.
struct Block {
    enum Kind { line, row, rule, space };
    Kind kind = line;
    QString text; // the text, or a row's label
    QString value;
    ReceiptTextStyle style = ReceiptTextStyle::base;
    bool centred = false;
    double height = 0; // for space
    bool keepWithPrevious = false; // an item's services line stays with its name
};

Block textBlock(QString text, ReceiptTextStyle style, bool centred) {
    return Block{Block::line, std::move(text), QString(), style, centred, 0};
}
Block rowBlock(QString label, QString value, bool strong = false) {
    return Block{Block::row, std::move(label), std::move(value),
                 strong ? ReceiptTextStyle::strong : ReceiptTextStyle::base, false, 0};
}
Block ruleBlock() { return Block{Block::rule, {}, {}, ReceiptTextStyle::base, false, 0}; }
Block spaceBlock(double height) { return Block{Block::space, {}, {}, ReceiptTextStyle::base, false, height}; }

// The order of appending is the order on the paper. Empty optional details get no block, so they
// leave no gap, but order.customer is dereferenced directly and must be set.
QList<Block> blocksOf(const ReceiptData &data) {
    const Order &order = data.order;
    QList<Block> blocks;
    blocks << textBlock(data.shopName, ReceiptTextStyle::heading, true);
    for (const QString &line : {data.branchName, data.shopLocation, data.shopPhone})
        if (!line.isEmpty()) blocks << textBlock(line, ReceiptTextStyle::small, true);
    blocks << ruleBlock();

    blocks << rowBlock(QStringLiteral("Receipt"), order.id);
    if (!order.date.isEmpty()) blocks << rowBlock(QStringLiteral("Date"), order.date);
    blocks << rowBlock(QStringLiteral("Customer"), order.customer->name);
    if (!order.customer->phone.isEmpty()) blocks << rowBlock(QStringLiteral("Phone"), order.customer->phone);
    blocks << ruleBlock();

    for (const OrderItem &item : order.items) {
        blocks << rowBlock(item.name, formatAmount(item.price));
        // The two leading spaces indent the first line under the item's name; if the text wraps,
        // the following lines start at the left edge.
        QString services = QStringLiteral("  ") + item.servicesLabel();
        if (!item.quantityLabel.isEmpty()) services += QStringLiteral(" \u00B7 ") + item.quantityLabel;
        Block servicesLine = textBlock(services, ReceiptTextStyle::small, false);
        servicesLine.keepWithPrevious = true;
        blocks << servicesLine << spaceBlock(2);
    }
    blocks << ruleBlock();

    for (const auto &[label, value] : data.totals()) {
        // The labels are compared with the wording used in ReceiptData::totals(), so a changed
        // label there must be changed here too or the row loses its strong style.
        const bool strong = label == QLatin1String("Total") || label == QLatin1String("Balance due");
        blocks << rowBlock(label, value, strong);
    }
    blocks << ruleBlock();

    // A time slot is printed just as an addition to a date; without a pickup date the whole row is
    // left out.
    if (order.pickupDate && !order.pickupDate->isEmpty()) {
        QStringList parts{*order.pickupDate};
        if (order.pickupTimeSlot && !order.pickupTimeSlot->isEmpty()) parts << *order.pickupTimeSlot;
        blocks << rowBlock(QStringLiteral("Pickup"), parts.join(QStringLiteral(", ")));
    }
    blocks << rowBlock(QStringLiteral("Status"), orderStatusName(order.status));
    const QString notes = order.notes.value_or(QString()).trimmed();
    if (!notes.isEmpty())
        blocks << spaceBlock(4) << textBlock(QStringLiteral("Notes: ") + notes, ReceiptTextStyle::small, false);
    blocks << spaceBlock(8);
    blocks << textBlock(QStringLiteral("Thank you!"), ReceiptTextStyle::base, true);
    blocks << textBlock(QStringLiteral("Keep this receipt to collect your items."), ReceiptTextStyle::small, true);
    return blocks;
}

// Measures in the device's units and hands back points.
class Measure {
public:
    // k_ is the number of device units in a point: 1 at 72 dpi, about 16.7 at 1200 dpi. The device
    // is held by pointer and must outlive this object.
    Measure(ReceiptPaper paper, const QPaintDevice &device)
        : paper_(paper), device_(const_cast<QPaintDevice *>(&device)), k_(device.logicalDpiY() / 72.0) {}

    struct Line {
        QString text;
        double width = 0;
        double height = 0;
        double ascent = 0;
    };

    // The text broken into lines no wider than `width` (a word longer than that breaks anywhere).
    QList<Line> wrap(const QString &text, ReceiptTextStyle style, double width) const {
        QTextLayout layout(text, ReceiptLayout::font(paper_, style), device_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QList<Line> lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A line has to be given its width before its length and size can be read. The floor
            // of one point keeps a zero or negative width from reaching the layout.
            line.setLineWidth(std::max(width, 1.0) * k_);
            QString part = text.mid(line.textStart(), line.textLength());
            while (part.endsWith(QLatin1Char(' '))) part.chop(1);
            // naturalTextWidth() leaves out trailing spaces, as the chopped text does, so a
            // centred or right-aligned line is not pushed left by the space at which it broke.
            lines.append({part, line.naturalTextWidth() / k_, line.height() / k_, line.ascent() / k_});
        }
        layout.endLayout();
        // Callers can count on at least one line, so a row with an empty value still has a full
        // line's height.
        if (lines.isEmpty()) lines.append(emptyLine(style));
        return lines;
    }

    double advance(const QString &text, ReceiptTextStyle style) const {
        return QFontMetricsF(ReceiptLayout::font(paper_, style), device_).horizontalAdvance(text) / k_;
    }

private:
    Line emptyLine(ReceiptTextStyle style) const {
        const QFontMetricsF metrics(ReceiptLayout::font(paper_, style), device_);
        return {QString(), 0, metrics.height() / k_, metrics.ascent() / k_};
    }

    ReceiptPaper paper_;
    QPaintDevice *device_;
    double k_;
};

// One block measured: its boxes relative to the block's top-left, and its height.
struct Piece {
    QList<ReceiptTextBox> lines;
    QList<ReceiptRuleBox> rules;
    double height = 0;
};

// Boxes come out relative to the block's own corner and with page 0; build() moves them into place
// and sets the real page. The height returned here is what decides whether the block still fits.
Piece measure(const Block &block, const Measure &m, double width) {
    Piece piece;
    switch (block.kind) {
    case Block::space:
        piece.height = block.height;
        break;
    case Block::rule:
        piece.rules.append({QRectF(0, ReceiptLayout::kRuleSpace, width, 1), 0});
        // The 1 pt band has kRuleSpace above and below it, so a rule takes 4 + 1 + 4 = 9 points.
        piece.height = 2 * ReceiptLayout::kRuleSpace + 1;
        break;
    case Block::line: {
        double y = 0;
        for (const Measure::Line &line : m.wrap(block.text, block.style, width)) {
            const double x = block.centred ? (width - line.width) / 2 : 0;
            piece.lines.append({line.text, block.style, QRectF(x, y, line.width, line.height), line.ascent, 0});
            y += line.height;
        }
        piece.height = y;
        break;
    }
    case Block::row: {
        // The value keeps its natural width against the right edge and the label wraps
        // beside it; only a value that would push the label off the paper wraps too.
        const double valueRoom = std::max(width / 2, width - ReceiptLayout::kValueGap -
                                                         m.advance(block.text, block.style));
        // With a width of 200 and a label 50 wide, the value may use max(100, 200 - 6 - 50) = 144
        // points. With a label 180 wide the second figure is 14, so the value gets half the width,
        // 100, and the label has to wrap.
        const QList<Measure::Line> value = m.wrap(block.value, block.style, valueRoom);
        double valueWidth = 0;
        for (const Measure::Line &line : value) valueWidth = std::max(valueWidth, line.width);
        // The label gets what the value's widest line really leaves, not what it was allowed: a
        // value 60 wide on a width of 200 leaves 134.
        const double labelWidth = width - ReceiptLayout::kValueGap - valueWidth;
        double labelHeight = 0;
        for (const Measure::Line &line : m.wrap(block.text, block.style, labelWidth)) {
            piece.lines.append(
                {line.text, block.style, QRectF(0, labelHeight, line.width, line.height), line.ascent, 0});
            labelHeight += line.height;
        }
        double valueHeight = 0;
        for (const Measure::Line &line : value) {
            piece.lines.append({line.text, block.style,
                                QRectF(width - line.width, valueHeight, line.width, line.height), line.ascent, 0});
            valueHeight += line.height;
        }
        // Both sides start at the block's top, so their first lines stand level and the taller
        // side sets the height.
        piece.height = std::max(labelHeight, valueHeight);
        break;
    }
    }
    return piece;
}

} // namespace

// Sizes are offsets from the paper's base size. With a base of 10, small is 9, strong is 11, and
// the heading is 14 on a roll or 18 on A4.
double ReceiptLayout::fontSize(ReceiptPaper paper, ReceiptTextStyle style) {
    const double base = paper.format().baseFontSize;
    switch (style) {
    case ReceiptTextStyle::base: return base;
    case ReceiptTextStyle::small: return base - 1;
    case ReceiptTextStyle::heading: return base + (paper.isRoll() ? 4 : 8);
    case ReceiptTextStyle::strong: return base + 1;
    }
    return base;
}

QFont ReceiptLayout::font(ReceiptPaper paper, ReceiptTextStyle style) {
    const ReceiptFaces &f = faces();
    QFont font(style == ReceiptTextStyle::heading ? f.heading : f.body);
    if (style == ReceiptTextStyle::heading) font.setWeight(QFont::ExtraBold);
    font.setPointSizeF(fontSize(paper, style));
    // Outline metrics, so that the layout does not depend on the device's hinting.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

// Places the blocks one below the other, with y as the top of the next block in points from the
// page's top. The boxes are appended in block order, which the page break relies on to find those
// of the block placed last.
ReceiptLayout ReceiptLayout::build(const ReceiptData &data, ReceiptPaper paper, const QPaintDevice &device) {
    const ReceiptPaperFormat &format = paper.format();
    const QMarginsF margins = format.documentMargins;
    ReceiptLayout layout;
    layout.paper = paper;
    const double textWidth = format.pageWidth - margins.left() - margins.right();
    // A roll uses its full text width; on A4 the column is at most 320 points wide and starts at
    // the left margin.
    const double width = paper.isRoll() ? textWidth : std::min(kA4ColumnWidth, textWidth);
    const double bottom = format.pageHeight - margins.bottom(); // A4 only

    const Measure m(paper, device);
    double y = margins.top();
    int page = 0;
    // Where the block placed last begins, so that it can follow the next one over.
    double previousTop = y;
    qsizetype previousLines = 0;
    qsizetype previousRules = 0;
    for (const Block &block : blocksOf(data)) {
        const Piece piece = measure(block, m, width);
        // A4 flows onto a new page; a block never splits.
        if (!paper.isRoll() && y + piece.height > bottom && y > margins.top()) {
            // The test for y below the top margin stops a block that is already first on its page
            // from leaving an empty page behind.
            ++page;
            const bool carry = block.keepWithPrevious && previousTop > margins.top();
            const double shift = carry ? margins.top() - previousTop : 0;
            // From previousLines to the end are exactly the lines of the block placed last.
            // Without a carry the loop starts at the end and does nothing; the rules are handled
            // the same way.
            for (qsizetype i = carry ? previousLines : layout.lines.size(); i < layout.lines.size(); ++i) {
                layout.lines[i].rect.translate(0, shift);
                layout.lines[i].page = page;
            }
            for (qsizetype i = carry ? previousRules : layout.rules.size(); i < layout.rules.size(); ++i) {
                layout.rules[i].band.translate(0, shift);
                layout.rules[i].page = page;
            }
            y = carry ? y + shift : margins.top();
        }
        // These marks are taken after a possible page break and before the new boxes are appended,
        // so on the next turn they point at the start of this block.
        previousTop = y;
        previousLines = layout.lines.size();
        previousRules = layout.rules.size();
        for (ReceiptTextBox line : piece.lines) {
            line.rect.translate(margins.left(), y);
            line.page = page;
            layout.lines.append(std::move(line));
        }
        for (ReceiptRuleBox rule : piece.rules) {
            rule.band.translate(margins.left(), y);
            rule.page = page;
            layout.rules.append(rule);
        }
        y += piece.height;
    }
    layout.pageCount = page + 1;
    // On a single page the content ends where the last block does. Once there are several, the
    // first page's column is given its full height.
    const double contentHeight = page == 0 ? y - margins.top() : bottom - margins.top();
    layout.column = QRectF(margins.left(), margins.top(), width, contentHeight);
    layout.pageSize = QSizeF(format.pageWidth,
                             paper.isRoll() ? margins.top() + contentHeight + margins.bottom() : format.pageHeight);
    return layout;
}

namespace {

// The colour emoji face holds pictures, not outlines, and a PDF shows nothing for them:
// the line goes out as text as usual, and each emoji is drawn over its place as an image.
void drawEmojiPictures(QPainter &painter, const QFont &font, QPointF baseline, const QString &text) {
    // The text was already wrapped by build(), so one line is enough here. Laying it out again
    // yields the glyph runs, which tell which font each part really uses and where it stands.
    QTextLayout layout(text, font, painter.device());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return;
    // Glyph positions count from the layout's top, while the caller passes a baseline, so the
    // ascent is taken off.
    const QPointF offset = baseline - QPointF(0, line.ascent());
    for (const QGlyphRun &run : layout.glyphRuns()) {
        if (run.rawFont().familyName() != kEmojiFontFamily) continue;
        const QRectF box = run.boundingRect();
        if (box.isEmpty()) continue;
        // toSize() rounds to the nearest whole number, so a box 10.4 wide would be cut to 10; the
        // extra pixel makes it 11 and covers the glyph.
        QImage picture(box.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the picture is used as a source below.
            QPainter raster(&picture);
            raster.drawGlyphRun(-box.topLeft(), run);
        }
        // The target has the picture's own size, so one pixel covers one device unit and nothing
        // is scaled.
        painter.drawImage(QRectF(box.topLeft() + offset, QSizeF(picture.size())), picture);
    }
}

} // namespace

void ReceiptLayout::paint(QPagedPaintDevice &device) const {
    const double k = device.logicalDpiY() / 72.0;
    QPainter painter(&device);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPen rulePen(Qt::black, kRuleWidth * k, Qt::CustomDashLine, Qt::FlatCap);
    // Dashes and gaps are 3 points each, which is 3 / 0.6 = 5 pen widths.
    rulePen.setDashPattern({kDash / kRuleWidth, kDash / kRuleWidth}); // in pen widths
    for (int page = 0; page < pageCount; ++page) {
        // The device already stands on its first page when painting begins, so a new page is asked
        // for just between pages.
        if (page > 0) device.newPage();
        for (const ReceiptTextBox &line : lines) {
            if (line.page != page || line.text.isEmpty()) continue;
            const QFont face = font(paper, line.style);
            // drawText() with a point expects the baseline, but the box stores the line's top,
            // hence the added ascent.
            const QPointF baseline(line.rect.left() * k, (line.rect.top() + line.ascent) * k);
            painter.setFont(face);
            painter.drawText(baseline, line.text);
            drawEmojiPictures(painter, face, baseline, line.text);
        }
        painter.setPen(rulePen);
        for (const ReceiptRuleBox &rule : rules) {
            if (rule.page != page) continue;
            const double mid = rule.band.center().y() * k;
            painter.drawLine(QPointF(rule.band.left() * k, mid), QPointF(rule.band.right() * k, mid));
        }
        // Text takes its colour from the pen as well, so the dashed pen is replaced before the
        // next page's lines.
        painter.setPen(Qt::black);
    }
}

QStringList ReceiptLayout::texts(int page) const {
    QStringList out;
    for (const ReceiptTextBox &line : lines)
        if (page < 0 || line.page == page) out << line.text;
    return out;
}

// Compares with whole laid-out lines, so a text that was wrapped cannot be found by its full
// wording. The pointer leads into lines and holds as long as that list is unchanged and the layout
// exists.
const ReceiptTextBox *ReceiptLayout::find(const QString &text) const {
    for (const ReceiptTextBox &line : lines)
        if (line.text == text) return &line;
    return nullptr;
}

} // namespace corvela
