/*
 * Draws text wrapped to a limited number of lines and cuts the last one with an ellipsis.
 * shownLines() does the wrapping, and painting, the size hint and isElided() all go through it, so
 * they agree for a given width. Nothing is cached: each call lays the text out again with the
 * current font and width.
 */
#include "phone_widgets/elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace corvela {

// A limit below 1 becomes 1, because shownLines() would never reach a limit of 0 and so never cut
// the text. The Ignored policy lets a layout give any width, whatever the hint says. The
// accessible name keeps the full text even when the drawn one is cut.
ElidedLabel::ElidedLabel(const QString &text, int maxLines, QWidget *parent)
    : QWidget(parent), text_(text), maxLines_(std::max(1, maxLines)) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setAccessibleName(text);
}

void ElidedLabel::setText(const QString &text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor &color) {
    color_ = color;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QStringList ElidedLabel::shownLines() const {
    const int width = std::max(1, contentsRect().width());
    QStringList lines;
    QTextLayout layout(text_, font());
    layout.beginLayout();
    int start = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width must be set before the line's range is read, as this is what decides where the
        // line breaks.
        line.setLineWidth(width);
        // The last allowed line takes all the remaining text, not just what wrapping would put
        // there, so elidedText can see that something is left over. With a limit of 1 that is the
        // whole text, from position 0.
        if (lines.size() + 1 == maxLines_) {
            lines << fontMetrics().elidedText(text_.mid(start), Qt::ElideRight, width);
            break;
        }
        lines << text_.mid(line.textStart(), line.textLength()).trimmed();
        start = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (lines.isEmpty()) lines << QString();
    return lines;
}

bool ElidedLabel::isElided() const { return shownLines().join(QLatin1Char(' ')).contains(QChar(0x2026)); }

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const int lines = std::min<int>(maxLines_, int(shownLines().size()));
    return {fm.horizontalAdvance(text_) + 2, fm.lineSpacing() * std::max(1, lines) + 2};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, fontMetrics().lineSpacing() + 2}; }

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(color_.isValid() ? color_ : palette().color(QPalette::WindowText));
    const QStringList lines = shownLines();
    const int lineHeight = fontMetrics().lineSpacing();
    const int total = lineHeight * int(lines.size());
    int y = contentsRect().top();
    // Centres the lines as one block: two lines of 20 in a height of 50 start 5 below the top.
    // Without this flag the block starts at the top.
    if (alignment_ & Qt::AlignVCenter) y += (contentsRect().height() - total) / 2;
    for (const QString &line : lines) {
        p.drawText(QRect(contentsRect().left(), y, contentsRect().width(), lineHeight),
                   int(alignment_ & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

void ElidedLabel::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) updateGeometry();
}

} // namespace corvela
