/*
 * Builds the top block of the sign-in and sign-up screens as one column without layout spacing, so
 * the gaps are the explicit ones between the parts. The optional brand row joins a painted tile
 * with a shadow to the product name and its caption. The tile and the name read the theme colours
 * at each paint, whereas the shadow and the labels take theirs when they are built.
 */
#include "features/auth/views/auth_header.h"

#include "features/auth/views/auth_palette.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvela::auth {

namespace {

// The product name on one line, its font shrunk until it fits the width.
class FittedName : public QWidget {
public:
    FittedName(const QString &text, QWidget *parent) : QWidget(parent), text_(text) {
        setObjectName(QStringLiteral("authBrandName"));
        setAccessibleName(text);
        // The width is whatever the row leaves and the height is fixed, so a smaller font does not
        // change the layout.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(1);
        setFixedHeight(28);
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Starts at 22 and goes down one size at a time until the name fits, stopping at 8. A name
        // too wide at 22 and 21 that fits at 20 is drawn at 20; one still too wide at 8 is drawn
        // at 8 and cut off at the widget's edge.
        int size = 22;
        QFont font = phoneFont(size, 800);
        while (size > 8 && QFontMetrics(font).horizontalAdvance(text_) > width()) font = phoneFont(--size, 800);
        p.setFont(font);
        p.setPen(MainAppColors::of(this).kTextColor());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
};

// A rounded square in the primary colour; its white laundry sign is a character of the icon font,
// so it is drawn as text.
class BrandTile : public QWidget {
public:
    explicit BrandTile(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("authBrandTile"));
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(MainAppColors::of(this).kPrimaryColor());
        p.drawRoundedRect(QRectF(rect()), 14, 14);
        p.setPen(Qt::white);
        p.setFont(phoneIconFont(26));
        p.drawText(rect(), Qt::AlignCenter, glyph(phoneGlyphs::kLaundry));
    }
};

QWidget *makeBrandRow(QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("authBrandRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto *tile = new BrandTile(row);
    // The tile owns the effect once it is set; the shadow falls 6 below the tile with no sideways
    // shift.
    auto *shadow = new QGraphicsDropShadowEffect(tile);
    shadow->setColor(withAlpha(MainAppColors::of(parent).kPrimaryColor(), 0.25));
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 6);
    tile->setGraphicsEffect(shadow);
    layout->addWidget(tile);
    auto *words = new QVBoxLayout;
    words->setSpacing(0);
    words->addWidget(new FittedName(QStringLiteral("Corvela"), row));
    auto *caption = new QLabel(QStringLiteral("Business Management"), row);
    caption->setObjectName(QStringLiteral("authBrandCaption"));
    caption->setFont(phoneFont(12, 600));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(kAuthGrey.name()));
    words->addWidget(caption);
    // The words take the stretch, so the tile keeps its 48 and the name gets the remaining width
    // to fit into.
    layout->addLayout(words, 1);
    return row;
}

} // namespace

AuthHeader::AuthHeader(const QString &title, const QString &subtitle, bool showBrand, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("authHeader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The gap of 32 belongs to the brand row; without the row the title starts at the very top.
    if (showBrand) {
        brand_ = makeBrandRow(this);
        column->addWidget(brand_);
        column->addSpacing(32);
    }
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("authTitle"));
    title_->setFont(phoneFont(28, 800));
    title_->setWordWrap(true);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(MainAppColors::of(parent).kTextColor().name()));
    column->addWidget(title_);
    column->addSpacing(8);
    subtitle_ = new QLabel(subtitle, this);
    subtitle_->setObjectName(QStringLiteral("authSubtitle"));
    subtitle_->setFont(phoneFont(15, 500));
    subtitle_->setWordWrap(true);
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(kAuthGrey.name()));
    column->addWidget(subtitle_);
}

QString AuthHeader::title() const { return title_->text(); }
QString AuthHeader::subtitle() const { return subtitle_->text(); }

} // namespace corvela::auth
