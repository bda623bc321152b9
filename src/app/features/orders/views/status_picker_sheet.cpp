/*
 * Lets the user pick an order status from a bottom sheet with one tappable row per entry of
 * kOrderStatuses. A tap runs the callback the sheet gave that row, which answers with the status
 * as an int; ask() waits on run() and casts the number back. Each row carries its status name as
 * accessible name, and row() finds it again by that.
 */
#include "features/orders/views/status_picker_sheet.h"

#include "features/orders/models/status_pill_colors.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace corvela {

namespace {

class StatusRow : public QWidget {
public:
    StatusRow(OrderStatus status, bool current, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), status_(status), current_(current), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("status_") + orderStatusName(status));
        setAccessibleName(orderStatusName(status));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(48);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(orderStatusColor(status_));
        p.drawEllipse(QRectF(6, height() / 2.0 - 6, 12, 12));
        p.setPen(QColor(0x11, 0x18, 0x27));
        p.setFont(phoneFont(16, current_ ? 800 : 500));
        // The text starts at 30, clear of the dot that ends at 18, and stops at width - 40, which
        // leaves 6 pixels before the check mark's box at width - 34.
        p.drawText(QRect(30, 0, width() - 70, height()), Qt::AlignLeft | Qt::AlignVCenter, orderStatusName(status_));
        if (current_) {
            p.setPen(MainAppColors::of(this).kPrimaryColor());
            p.setFont(phoneIconFont(22));
            p.drawText(QRect(width() - 34, 0, 28, height()), Qt::AlignCenter, glyph(phoneGlyphs::kCheck));
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The widget that took the press also gets the release when the pointer has moved off it,
        // so sliding away before letting go cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
    }

private:
    OrderStatus status_;
    bool current_;
    std::function<void()> onTap_;
};

} // namespace

StatusPickerSheet::StatusPickerSheet(QWidget *place, OrderStatus current) : BottomSheet(place) {
    setObjectName(QStringLiteral("statusPicker"));
    auto *title = new QLabel(QStringLiteral("Update order status"), sheet());
    title->setFont(phoneFont(20, 800));
    contentLayout()->addWidget(title);
    auto *line = new QLabel(QStringLiteral("Pick a status for this order."), sheet());
    line->setFont(phoneFont(14, 500));
    line->setStyleSheet(QStringLiteral("color: #716F65;"));
    contentLayout()->addWidget(line);
    for (OrderStatus status : kOrderStatuses) {
        // status is captured by value because the loop variable changes with each turn, while the
        // callback runs much later.
        auto *row = new StatusRow(status, status == current, [this, status] { answer(int(status)); }, sheet());
        rows_ << row;
        contentLayout()->addWidget(row);
    }
}

QWidget *StatusPickerSheet::row(OrderStatus status) const {
    // The lookup needs distinct status names: with two alike, the first row would be returned for
    // both.
    for (QWidget *row : rows_)
        if (row->accessibleName() == orderStatusName(status)) return row;
    return nullptr;
}

QCoro::Task<std::optional<OrderStatus>> StatusPickerSheet::ask(QWidget *place, OrderStatus current) {
    auto *sheet = new StatusPickerSheet(place, current);
    const QVariant answer = co_await sheet->run();
    // Validity is tested rather than the number, since a status whose value is 0 is still an
    // answer.
    if (!answer.isValid()) co_return std::nullopt;
    co_return OrderStatus(answer.toInt());
}

} // namespace corvela
