/*
 * Lays out a text column that takes the spare width beside a switch that holds the on/off state. A
 * tap on the row, a tap on the switch and setOn all change that one state, and the row passes the
 * switch's toggled signal on as its own.
 */
#include "phone_widgets/switch_row.h"

#include "phone_widgets/phone_style.h"
#include "phone_widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace corvela {

SwitchRow::SwitchRow(const QString &title, const QString &subtitle, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("switchRow"));
    setCursor(Qt::PointingHandCursor);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setFont(phoneFont(15, 700));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle, this);
        sub->setFont(phoneFont(12, 500));
        sub->setWordWrap(true);
        sub->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
        texts->addWidget(sub);
    }
    switch_ = new PhoneSwitch(this);
    switch_->setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->addLayout(texts, 1);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    connect(switch_, &QAbstractButton::toggled, this, &SwitchRow::toggled);
}

bool SwitchRow::isOn() const { return switch_->isChecked(); }
// Setting the state the switch already has emits nothing; a real change emits toggled just as a
// tap does.
void SwitchRow::setOn(bool on) { switch_->setChecked(on); }

// A left click on the switch is consumed there, so it does not flip twice. Releasing outside the
// row leaves the state alone.
void SwitchRow::mouseReleaseEvent(QMouseEvent *event) {
    if (isEnabled() && rect().contains(event->position().toPoint())) switch_->toggle();
}

} // namespace corvela
