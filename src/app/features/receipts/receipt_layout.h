#pragma once

#include "features/receipts/receipt_data.h"
#include "features/receipts/receipt_paper.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QFont;
class QPaintDevice;
class QPagedPaintDevice;

namespace corvela {

enum class ReceiptTextStyle { base, small, heading, strong };

// One laid-out line of text. Boxes are in points from the page's top-left corner.
struct ReceiptTextBox {
    QString text;
    ReceiptTextStyle style = ReceiptTextStyle::base;
    QRectF rect;   // the line's advance width and height
    double ascent = 0;
    int page = 0;
};

// A dashed rule: the 1 pt band; the line runs across its middle.
struct ReceiptRuleBox {
    QRectF band;
    int page = 0;
};

// The receipt laid out on its paper: what gets painted, page by page.
struct ReceiptLayout {
    static constexpr double kA4ColumnWidth = 320;
    static constexpr double kValueGap = 6;
    static constexpr double kRuleSpace = 4;
    static constexpr double kRuleWidth = 0.6;
    static constexpr double kDash = 3;

    ReceiptPaper paper = ReceiptPaper::roll80;
    QSizeF pageSize;   // a roll's height fits the content
    QRectF column;     // the text column on the first page (its height: the content's)
    int pageCount = 1;
    QList<ReceiptTextBox> lines;
    QList<ReceiptRuleBox> rules;

    // Measures with the fonts as they render on `device`.
    static ReceiptLayout build(const ReceiptData &data, ReceiptPaper paper, const QPaintDevice &device);

    static double fontSize(ReceiptPaper paper, ReceiptTextStyle style);
    static QFont font(ReceiptPaper paper, ReceiptTextStyle style);

    // Paints every page on `device`, which must already have this layout's page size
    // and no margins (or draw full-page).
    void paint(QPagedPaintDevice &device) const;

    // The texts of the lines on one page (every page with -1), in order.
    QStringList texts(int page = -1) const;
    // The first line whose text is `text`, or nothing.
    const ReceiptTextBox *find(const QString &text) const;
};

} // namespace corvela
