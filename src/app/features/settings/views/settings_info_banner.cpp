/*
 * Builds the banner once from the primary colour found for its parent; nothing here recolours it
 * later.
 */
#include "features/settings/views/settings_info_banner.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>

namespace corvela {

SettingsInfoBanner::SettingsInfoBanner(const QString &text, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("settingsInfoBanner"));
    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    // The id selector keeps the tint off the child labels. HexArgb is needed because the default
    // colour name drops the alpha, which would give the full primary colour.
    setStyleSheet(QStringLiteral("#settingsInfoBanner { background: %1; border-radius: 12px; }")
                      .arg(withAlpha(primary, 0.10).name(QColor::HexArgb)));
    auto *icon = new QLabel(glyph(0xE88E), this);
    icon->setFont(phoneIconFont(20));
    icon->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(primary.name()));
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("bannerText"));
    label->setWordWrap(true);
    label->setFont(phoneFont(13, 500));
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    // Top alignment keeps the icon beside the first line when the text wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
}

} // namespace corvela
