/*
 * Draws the shop card in two layers: paintEvent fills the rounded panel, and the child labels on
 * it carry texts and icons. refresh copies the profile, the session's role and the palette into
 * the labels, while paintEvent reads the panel colour afresh on each paint. After a change of
 * profile, role or palette refresh must be called, or the labels keep the old state.
 */
#include "features/settings/views/settings_profile_card.h"

#include "core/data/app_data.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvela {

SettingsProfileCard::SettingsProfileCard(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("settingsProfileCard"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(88);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    iconTile_ = new QLabel(glyph(phoneGlyphs::kStore), this);
    iconTile_->setObjectName(QStringLiteral("profileIcon"));
    iconTile_->setFont(phoneIconFont(26));
    iconTile_->setAlignment(Qt::AlignCenter);
    iconTile_->setFixedSize(52, 52);
    row->addWidget(iconTile_);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("profileName"));
    name_->setFont(phoneFont(18, 800));
    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(QStringLiteral("profileSubtitle"));
    subtitle_->setFont(phoneFont(13, 500));
    texts->addWidget(name_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    arrow_ = new QLabel(glyph(phoneGlyphs::kNorthEast), this);
    arrow_->setFont(phoneIconFont(22));
    row->addWidget(arrow_);
    // Lets the mouse pass through the labels to the button. It reaches only labels that exist by
    // now, so it stays after the last one is made.
    for (QLabel *label : findChildren<QLabel *>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

void SettingsProfileCard::refresh() {
    const std::optional<ShopProfile> &profile = AppData::shop().shop();
    // Without a profile, fixed texts stand in for both names; the role comes from the session
    // either way.
    name_->setText(profile ? profile->shopName : QStringLiteral("Your laundry"));
    subtitle_->setText((profile ? profile->ownerName : QStringLiteral("Corvela")) + QStringLiteral(" · ") +
                       (AppData::isOwner() ? QStringLiteral("Owner") : QStringLiteral("Staff")));
    const ShopAppearance &palette = *AppData::appearance().appearance();
    const QColor panel = ShopAppearance::color(palette.secondaryColor);
    const QColor highlight = ShopAppearance::color(palette.highlightColor);
    const QString text = ShopAppearance::foreground(panel).name();
    name_->setStyleSheet(QStringLiteral("color: %1;").arg(text));
    // HexArgb keeps the 0.8 opacity, which a plain colour name would lose.
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(withAlpha(QColor(text), 0.8).name(QColor::HexArgb)));
    arrow_->setStyleSheet(QStringLiteral("color: %1;").arg(text));
    iconTile_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 14px;")
                                 .arg(highlight.name(), ShopAppearance::foreground(highlight).name()));
    // The panel is painted from the palette, not from a style sheet, so a new colour needs an
    // explicit repaint.
    update();
}

QString SettingsProfileCard::name() const { return name_->text(); }
QString SettingsProfileCard::subtitle() const { return subtitle_->text(); }

void SettingsProfileCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ShopAppearance::color(AppData::appearance().appearance()->secondaryColor));
    p.drawRoundedRect(QRectF(rect()), 20, 20);
    if (isDown()) {
        // A press lays white at 24 of 255, about 9 percent, over the same shape.
        p.setBrush(QColor(255, 255, 255, 24));
        p.drawRoundedRect(QRectF(rect()), 20, 20);
    }
}

} // namespace corvela
