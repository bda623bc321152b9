/*
 * A settings row that reports wishes instead of changing itself. Clicks on the row, clicks on the
 * switch and the Space, Return and Enter keys all end in ask(), which hands the opposite of value_
 * to the callback and leaves the row as it is. The switch moves once the owner answers with
 * setValue(), so a refused change needs no undoing here.
 */
#include "features/settings/views/settings_toggle_row.h"

#include "phone_widgets/phone_style.h"
#include "phone_widgets/toggle_switch.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace corvela {

SettingsToggleRow::SettingsToggleRow(char16_t icon, const QString &title, const QString &subtitle, bool value,
                                     std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("settingsToggleRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    auto *iconLabel = new QLabel(glyph(icon), this);
    iconLabel->setFont(phoneIconFont(22));
    iconLabel->setFixedWidth(24);
    iconLabel->setStyleSheet(QStringLiteral("color: %1;").arg(MainAppColors::of(parent).kTextColor().name()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(title, this);
    title_->setFont(phoneFont(15, 600));
    texts->addWidget(title_);
    auto *sub = new QLabel(subtitle, this);
    sub->setObjectName(QStringLiteral("subtitle"));
    sub->setFont(phoneFont(12, 500));
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    sub->setVisible(!subtitle.isEmpty());
    texts->addWidget(sub);
    switch_ = new PhoneSwitch(this);
    switch_->setChecked(value_);
    // The row answers the switch's taps, so the switch never flips itself.
    switch_->installEventFilter(this);
    // Keyboard focus has to stay on the row: eventFilter() lets key events through, so a focused
    // switch would get them directly, bypassing ask().
    switch_->setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(16);
    row->addWidget(iconLabel, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
}

void SettingsToggleRow::setValue(bool value) {
    value_ = value;
    switch_->setChecked(value);
}

QString SettingsToggleRow::title() const { return title_->text(); }

void SettingsToggleRow::ask() {
    // With value_ true this calls onChanged_(false). Since value_ stays put until setValue(), two
    // quick taps ask for the same value twice. An empty callback makes the tap do nothing.
    if (isEnabled() && onChanged_) onChanged_(!value_);
}

void SettingsToggleRow::mouseReleaseEvent(QMouseEvent *event) {
    // Letting go outside the row cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) ask();
}

bool SettingsToggleRow::eventFilter(QObject *watched, QEvent *event) {
    if (watched != switch_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && switch_->rect().contains(mouse->position().toPoint())) ask();
        // Consumed even when ask() was not called, so the switch does not handle the release as
        // well.
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void SettingsToggleRow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ask();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace corvela
