/*
 * Builds a three-column grid with one row per item: an elided label, a painted bar and a
 * right-aligned figure. The largest value sets the scale, so every bar is a share of it and a
 * change to one item can resize them all. New items rebuild the whole grid, while an unchanged
 * list leaves it alone. The text and fraction getters recompute from the stored items with the
 * same helpers the rows were built with, so they match what is shown.
 */
#include "desktop/charts/labeled_bars.h"

#include "desktop/charts/chart_axis.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace corvela::desk {

namespace {

// Paints a 10 px rounded track, centred in the widget's height, and the filled share over it. The
// fraction is fixed at construction, so a new value needs a new BarTrack.
class BarTrack : public QWidget {
public:
    BarTrack(double fraction, QColor color, QWidget *parent) : QWidget(parent), fraction_(fraction), color_(color) {
        setMinimumHeight(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {120, 10}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor track = desktopThemeAt(this)->brand().highlight;
        track.setAlphaF(0.18f);
        const QRectF r(0, (height() - 10) / 2.0, width(), 10);
        p.setBrush(track);
        p.drawRoundedRect(r, 5, 5);
        if (fraction_ > 0) {
            p.setBrush(color_);
            // The fill is at least 10 px wide, the diameter of its round ends, so a tiny share
            // still shows as a dot: 0.02 of a 200 px track would be 4 px and is drawn as 10.
            p.drawRoundedRect(QRectF(r.left(), r.top(), std::max(10.0, r.width() * fraction_), 10), 5, 5);
        }
    }

private:
    double fraction_;
    QColor color_;
};

// Digits in equal-width slots so columns of figures line up (Manrope's digits vary).
class TabularText : public QWidget {
public:
    TabularText(const QString &text, QWidget *parent) : QWidget(parent), text_(text) {
        setFont(desktopFont(14, 600));
        setAccessibleName(text);
    }
    QSize sizeHint() const override { return {96, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(kTextPrimary);
        const QFontMetricsF fm(font());
        // The widest digit of the current font sets the slot for all ten; other characters keep
        // their own width.
        qreal slot = 0;
        for (char d = '0'; d <= '9'; ++d) slot = std::max(slot, fm.horizontalAdvance(QLatin1Char(d)));
        auto advance = [&](QChar c) { return c.isDigit() ? slot : fm.horizontalAdvance(c); };
        qreal total = 0;
        for (QChar c : text_) total += advance(c);
        // Starting at the width less the total aligns the text to the right edge, so the last
        // digits of all rows share a column.
        qreal x = width() - total;
        // Centres the line of text vertically: height 20, ascent 15 and descent 5 put the baseline
        // at 15.
        const qreal baseline = (height() + fm.ascent() - fm.descent()) / 2;
        for (QChar c : text_) {
            const qreal w = advance(c);
            // A digit narrower than the slot is centred in it.
            const qreal inset = c.isDigit() ? (slot - fm.horizontalAdvance(c)) / 2 : 0;
            p.drawText(QPointF(x + inset, baseline), QString(c));
            x += w;
        }
    }

private:
    QString text_;
};

} // namespace

LabeledBars::LabeledBars(std::vector<BarItem> items, std::function<QString(double)> format, QWidget *parent)
    : QWidget(parent), format_(std::move(format)) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(10);
    grid_->setColumnMinimumWidth(0, 110);
    grid_->setColumnStretch(1, 1);
    grid_->setColumnMinimumWidth(2, 96);
    // Comes last because it fills grid_ and formats the values with format_.
    setItems(std::move(items));
}

void LabeledBars::setItems(std::vector<BarItem> items) {
    const auto same = [](const BarItem &a, const BarItem &b) {
        return a.label == b.label && a.value == b.value && a.color == b.color;
    };
    // Skips the rebuild when label, value and colour match in every row. Passing both end
    // iterators makes lists of different length unequal instead of reading past the shorter one.
    if (grid_->count() > 0 && std::equal(items.begin(), items.end(), items_.begin(), items_.end(), same)) return;
    while (QLayoutItem *old = grid_->takeAt(0)) {
        // Taking an item out of the layout leaves its widget a child of this one, so both the
        // widget and the layout item have to be deleted here.
        delete old->widget();
        delete old;
    }
    items_ = std::move(items);
    double max = 0;
    for (const BarItem &i : items_) max = std::max(max, i.value);
    int row = 0;
    for (const BarItem &item : items_) {
        auto *label = new QLabel(this);
        label->setFixedWidth(110);
        // A long label is cut to the column's 110 px; the tooltip carries the full text.
        label->setText(label->fontMetrics().elidedText(item.label, Qt::ElideRight, 110));
        label->setToolTip(item.label);
        grid_->addWidget(label, row, 0);
        grid_->addWidget(new BarTrack(barFraction(item.value, max), item.color, this), row, 1);
        auto *value = new TabularText(barValueText(item.value, format_), this);
        value->setFixedWidth(96);
        grid_->addWidget(value, row, 2);
        ++row;
    }
}

QStringList LabeledBars::valueTexts() const {
    QStringList out;
    for (const BarItem &i : items_) out << barValueText(i.value, format_);
    return out;
}

std::vector<double> LabeledBars::fractions() const {
    // Must find the maximum as setItems does: values 50 and 200 give 0.25 and 1.
    double max = 0;
    for (const BarItem &i : items_) max = std::max(max, i.value);
    std::vector<double> out;
    for (const BarItem &i : items_) out.push_back(barFraction(i.value, max));
    return out;
}

} // namespace corvela::desk
