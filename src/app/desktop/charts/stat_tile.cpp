/*
 * Lays out an icon and label above a value and a caption, and colours them from the theme's brand.
 * The constructor builds the labels once; later updates replace only the text of the value or
 * caption and leave the styling in place. Colours are applied at construction and again on each
 * show, because the theme found from the widget can change once the tile has its place in a
 * window.
 */
#include "desktop/charts/stat_tile.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "ui/fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {
// The #AARRGGBB form keeps the alpha, which the half-transparent white of highlighted tiles relies
// on.
QString colourRule(const QColor &c) { return QStringLiteral("color: %1;").arg(c.name(QColor::HexArgb)); }
} // namespace

StatTile::StatTile(const QString &label, const QString &value, const QString &caption, char16_t icon,
                   bool highlighted, QWidget *parent)
    : Card(parent), highlighted_(highlighted) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    icon_ = new QLabel(glyphText(icon), this);
    // Font substitutions are application-wide, and repeating the same one for each tile does no
    // harm. It is registered before the font is made and used.
    icon_->setFont(iconFont(14));
    // The label's monospaced family is not shipped; the packaged mono font stands in.
    QFont::insertSubstitution(QStringLiteral("IBM Plex Mono"), kMonoFontFamily);
    QFont mono(QStringLiteral("IBM Plex Mono"));
    // Converts 10.5 px to points at the screen's logical resolution: at 96 dpi that is 7.875 pt.
    mono.setPointSizeF(10.5 * 72.0 / logicalDpiY());
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label_ = new QLabel(label.toUpper(), this);
    label_->setObjectName(QStringLiteral("tileLabel"));
    label_->setFont(mono);
    top->addWidget(icon_);
    top->addWidget(label_, 1);
    layout->addLayout(top);
    value_ = new QLabel(value, this);
    value_->setObjectName(QStringLiteral("tileValue"));
    value_->setFont(desktopFont(28, 800, -0.5));
    caption_ = new QLabel(caption, this);
    caption_->setObjectName(QStringLiteral("tileCaption"));
    caption_->setFont(desktopFont(12, 500));
    layout->addWidget(value_);
    layout->addWidget(caption_);
    // These two settings depend only on the flag, which does not change after construction, so
    // they stay out of applyColours.
    if (highlighted_) {
        setRadius(22);
        setOutline(std::nullopt);
    }
    applyColours();
}

QString StatTile::value() const { return value_->text(); }
QString StatTile::caption() const { return caption_->text(); }
void StatTile::setValue(const QString &value) { value_->setText(value); }
void StatTile::setCaption(const QString &caption) { caption_->setText(caption); }

void StatTile::showEvent(QShowEvent *event) {
    applyColours(); // the brand is known once the tile sits under a theme
    Card::showEvent(event);
}

// Only sets values and adds nothing, so it can run any number of times. The fill is touched for
// highlighted tiles alone; the others keep what Card gives them.
void StatTile::applyColours() {
    const Brand brand = desktopThemeAt(this)->brand();
    // 0xCC is 204 of 255, white at 80 percent opacity.
    const QColor soft(255, 255, 255, 0xCC);
    if (highlighted_) setFill(brand.secondary);
    icon_->setStyleSheet(colourRule(highlighted_ ? brand.highlight : brand.primary));
    label_->setStyleSheet(colourRule(highlighted_ ? soft : kTextSecondary));
    value_->setStyleSheet(colourRule(highlighted_ ? QColor(Qt::white) : kTextPrimary));
    caption_->setStyleSheet(colourRule(highlighted_ ? soft : kTextSecondary));
}

} // namespace corvela::desk
