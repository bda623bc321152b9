/*
 * Shows a branch's status as a dot and a label over a rounded background that the widget paints
 * itself. Every colour is derived from the stored status, so setStatus stores the new value first
 * and then passes the matching colour and text to the two children. The constructor goes through
 * the same path, which keeps the first display and later changes alike.
 */
#include "features/branch/views/branch_status_pill.h"

#include "features/staff/views/staff_status_pill.h"
#include "phone_widgets/elided_label.h"
#include "phone_widgets/phone_style.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

namespace corvela {

BranchStatusPill::BranchStatusPill(BranchStatus status, QWidget *parent) : QWidget(parent), status_(status) {
    setObjectName(QStringLiteral("branchStatusPill"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    dot_ = new PulseDot(foreground(), false, this);
    dot_->setFixedSize(8, 8);
    label_ = new ElidedLabel(QString(), 1, this);
    label_->setFont(phoneFont(12, 600));
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    row->addWidget(label_, 1, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // setStatus returns early when nothing changes, so the stored status is first made to differ.
    // Given active it becomes pending, and the call below then fills in the label; without this
    // step the pill would start with no text.
    status_ = status == BranchStatus::active ? BranchStatus::pending : BranchStatus::active;
    setStatus(status);
}

void BranchStatusPill::setStatus(BranchStatus status) {
    if (status == status_) return;
    status_ = status;
    dot_->set(foreground(), false);
    label_->setText(branchStatusLabel(status));
    label_->setColor(foreground());
    // The whole label when there is room; cut only when the pill is squeezed.
    label_->setMinimumWidth(std::min(QFontMetrics(label_->font()).horizontalAdvance(label_->text()) + 2, 110));
    update();
}

QString BranchStatusPill::label() const { return branchStatusLabel(status_); }

QColor BranchStatusPill::background() const {
    // Pending has its own colours, and any other status takes the second pair; foreground() splits
    // the same way.
    return status_ == BranchStatus::pending ? QColor(0xFF, 0xF3, 0xE0) : QColor(0xE8, 0xF5, 0xE9);
}

QColor BranchStatusPill::foreground() const {
    return status_ == BranchStatus::pending ? QColor(0xB4, 0x53, 0x09) : QColor(0x2E, 0x7D, 0x32);
}

void BranchStatusPill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background());
    // Half the height as radius makes the ends full semicircles: a pill 24 high gets a radius of
    // 12.
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
}

} // namespace corvela
