/*
 * Paints a member's status as a tinted pill with a dot and a label, and picks the colours for
 * shift statuses. The pill derives its colours from status_ at each use, so a new status must be
 * stored before the dot and label are recoloured. The dot's animation drives opacity_, which each
 * paint reads; follow() starts or ends it by the pulsing flag and visibility.
 */
#include "features/staff/views/staff_status_pill.h"

#include "phone_widgets/elided_label.h"
#include "phone_widgets/phone_style.h"

#include <QFontMetrics>
#include <QHBoxLayout>

#include <algorithm>
#include <QPainter>
#include <QVariantAnimation>

namespace corvela {

namespace {

struct PillColours {
    QColor background;
    QColor foreground;
};

PillColours statusConfig(StaffStatus status) {
    switch (status) {
    case StaffStatus::onShift: return {QColor(0xE8, 0xF5, 0xE9), QColor(0x2E, 0x7D, 0x32)};
    case StaffStatus::active: return {QColor(0xDC, 0xE8, 0xD2), QColor(0x36, 0x5A, 0x3A)};
    case StaffStatus::offShift: return {QColor(0xE6, 0xE0, 0xD6), QColor(0x71, 0x6F, 0x65)};
    }
    // Reached only by a value outside the enum, which gets the active colours.
    return {QColor(0xDC, 0xE8, 0xD2), QColor(0x36, 0x5A, 0x3A)};
}

} // namespace

QColor attendanceStatusColor(AttendanceStatus status) {
    switch (status) {
    case AttendanceStatus::active: return QColor(0x2E, 0x7D, 0x32);
    case AttendanceStatus::completed: return QColor(0x36, 0x5A, 0x3A);
    case AttendanceStatus::late: return QColor(0xBA, 0x1A, 0x1A);
    }
    return QColor(0x36, 0x5A, 0x3A);
}

// Starts no animation: the dot is not visible yet, and showEvent() does that.
PulseDot::PulseDot(QColor color, bool pulsing, QWidget *parent)
    : QWidget(parent), color_(color), pulsing_(pulsing) {
    setObjectName(QStringLiteral("pulseDot"));
    setFixedSize(8, 8);
}

void PulseDot::set(QColor color, bool pulsing) {
    color_ = color;
    pulsing_ = pulsing;
    follow();
    update();
}

bool PulseDot::animating() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

void PulseDot::follow() {
    const bool run = pulsing_ && isVisible();
    if (!run) {
        // The animation belongs to the dot only while it is on screen.
        delete animation_;
        animation_ = nullptr;
        opacity_ = 1.0;
        return;
    }
    // A running fade is kept, so a mere colour change does not make it jump back to full opacity.
    if (animation_) return;
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(1200);
    animation_->setStartValue(1.0);
    // Halfway, at 600 ms, the dot is faintest; at 300 ms it is at 0.7. Equal start and end values
    // make the loop seamless.
    animation_->setKeyValueAt(0.5, 0.4);
    animation_->setEndValue(1.0);
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        opacity_ = v.toDouble();
        update();
    });
    animation_->start();
}

void PulseDot::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    follow();
}

void PulseDot::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Done directly, not through follow(), because isVisible() stays true in a minimised window,
    // which gets a hide event too.
    delete animation_;
    animation_ = nullptr;
    opacity_ = 1.0;
}

void PulseDot::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(rect());
}

StaffStatusPill::StaffStatusPill(StaffStatus status, QWidget *parent) : QWidget(parent), status_(status) {
    setObjectName(QStringLiteral("staffStatusPill"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    dot_ = new PulseDot(foreground(), status == StaffStatus::onShift, this);
    label_ = new ElidedLabel(staffStatusLabel(status), 1, this);
    label_->setFont(phoneFont(11, 700));
    label_->setColor(foreground());
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    row->addWidget(label_, 1, Qt::AlignVCenter);
    fitLabel();
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void StaffStatusPill::setStatus(StaffStatus status) {
    if (status == status_) return;
    status_ = status;
    dot_->set(foreground(), status == StaffStatus::onShift);
    label_->setText(staffStatusLabel(status));
    label_->setColor(foreground());
    // Comes after setText(), since it measures the new text.
    fitLabel();
    update();
}

void StaffStatusPill::fitLabel() {
    // The whole label when there is room; cut only when the pill is squeezed.
    label_->setMinimumWidth(std::min(QFontMetrics(label_->font()).horizontalAdvance(label_->text()) + 2, 90));
}

QString StaffStatusPill::label() const { return label_->text(); }
QColor StaffStatusPill::background() const { return statusConfig(status_).background; }
QColor StaffStatusPill::foreground() const { return statusConfig(status_).foreground; }

void StaffStatusPill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background());
    // A radius of half the height makes the ends semicircles: 12 for a pill 24 high.
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
}

} // namespace corvela
