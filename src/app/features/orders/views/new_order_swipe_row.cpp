#include "features/orders/views/new_order_swipe_row.h"

#include "features/customers/views/sheet_parts.h"
#include "phone_widgets/phone_style.h"

#include <QMouseEvent>
#include <QPainter>

namespace corvela {


NewOrderSwipeRow::NewOrderSwipeRow(QWidget *content, QWidget *parent) : QWidget(parent), content_(content) {
    content_->setParent(this);
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize NewOrderSwipeRow::sizeHint() const { return content_->sizeHint(); }
QSize NewOrderSwipeRow::minimumSizeHint() const { return content_->minimumSizeHint(); }

void NewOrderSwipeRow::mousePressEvent(QMouseEvent *event) { pressX_ = int(event->position().x()); }

void NewOrderSwipeRow::mouseMoveEvent(QMouseEvent *event) {
    if (pressX_ < 0) return;
    setOffset(std::min(0, int(event->position().x()) - pressX_));
}

void NewOrderSwipeRow::mouseReleaseEvent(QMouseEvent *event) {
    if (pressX_ < 0) return;
    const int travelled = std::min(0, int(event->position().x()) - pressX_);
    pressX_ = -1;
    if (-travelled > width() * 0.35) {
        emit swiped();
        return;
    }
    setOffset(0);
}

void NewOrderSwipeRow::resizeEvent(QResizeEvent *) { content_->setGeometry(offset_, 0, width(), height()); }

void NewOrderSwipeRow::setOffset(int offset) {
    offset_ = offset;
    content_->setGeometry(offset_, 0, width(), height());
    update();
}

void NewOrderSwipeRow::paintEvent(QPaintEvent *) {
    if (offset_ == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE4, 0xE1));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    p.setFont(phoneIconFont(22));
    p.setPen(QColor(0xBA, 0x1A, 0x1A));
    p.drawText(QRect(width() - 48, 0, 32, height()), Qt::AlignCenter, glyph(flowGlyphs::kDelete));
}

} // namespace corvela
