/*
 * Lays icon, title, optional badge and chevron over a button that paints nothing itself except a
 * tint while pressed. The static flag takes away what invites a tap: hand cursor, chevron and
 * tint.
 */
#include "features/settings/views/settings_tile.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace corvela {

SettingsTile::SettingsTile(char16_t icon, const QString &title, std::optional<QString> value, bool isStatic,
                           QWidget *parent)
    : QAbstractButton(parent), static_(isStatic) {
    setObjectName(QStringLiteral("settingsTile"));
    setAccessibleName(title);
    // Not drawn, since paintEvent leaves it out; the visible title is the label made below.
    setText(title);
    setCursor(isStatic ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setMinimumHeight(52);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    auto *iconLabel = new QLabel(glyph(icon), this);
    iconLabel->setFont(phoneIconFont(22));
    iconLabel->setFixedWidth(24);
    iconLabel->setStyleSheet(QStringLiteral("color: %1;").arg(MainAppColors::of(parent).kTextColor().name()));
    row->addWidget(iconLabel);
    title_ = new QLabel(title, this);
    title_->setFont(phoneFont(15, 600));
    row->addWidget(title_, 1);
    // The test is for a given value, not for its text: an empty string still makes a badge.
    if (value) {
        badge_ = new QLabel(*value, this);
        badge_->setObjectName(QStringLiteral("tileBadge"));
        badge_->setFont(phoneFont(12, 700));
        badge_->setStyleSheet(
            QStringLiteral("color: #16A34A; background: #DCFCE7; border-radius: 10px; padding: 2px 10px;"));
        row->addWidget(badge_);
    }
    if (!isStatic) {
        chevron_ = new QLabel(glyph(phoneGlyphs::kChevronRight), this);
        chevron_->setFont(phoneIconFont(22));
        chevron_->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
        row->addWidget(chevron_);
    }
    // Runs after badge and chevron are made, so they too pass the mouse straight to the button.
    for (QLabel *label : findChildren<QLabel *>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString SettingsTile::title() const { return title_->text(); }

void SettingsTile::paintEvent(QPaintEvent *) {
    // Without a press nothing is painted, and whatever lies behind the tile shows through.
    if (!isDown() || static_) return;
    QPainter p(this);
    p.fillRect(rect(), withAlpha(MainAppColors::of(this).kTextColor(), 0.06));
}

} // namespace corvela
