/*
 * Builds a static advice card: a tinted frame whose constructor stacks an icon tile, a title,
 * three bulleted lines and a painted banner in one column. The shop's colours are read once, while
 * the card is built, for the frame, tile and dots. The banner reads them again at each paint.
 * Nothing is updated afterwards and no signal is sent, so a new line of advice only needs another
 * entry in the list the loop walks.
 */
#include "features/branch/views/branch_note_card.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvela {

namespace {

constexpr char16_t kChecklistGlyph = 0xE6B1;
constexpr char16_t kDotGlyph = 0xE061;

// 120 px of the shop's gradient with a large storefront in white.
class GradientBanner : public QWidget {
public:
    // Only the height is fixed; the width comes from the column the banner is put in.
    explicit GradientBanner(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("branchNoteBanner"));
        setFixedHeight(120);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // In bounding mode the gradient's coordinates are fractions of the filled shape, so 0 to 1
        // spans the banner at whatever width the layout gives it. Read as pixels, the same values
        // would squeeze the sweep into one corner.
        QLinearGradient gradient = MainAppColors::of(this).kPrimaryGradient();
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        // The fill was drawn without a pen to leave no outline, but text is drawn with the pen, so
        // it has to be set again or no glyph appears.
        p.setPen(Qt::white);
        p.setFont(phoneIconFont(56));
        p.drawText(rect(), Qt::AlignCenter, glyph(phoneGlyphs::kStore));
    }
};

} // namespace

BranchNoteCard::BranchNoteCard(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("branchNoteCard"));
    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    // The object name in the selector keeps the border on this frame; labels are frames too and
    // would otherwise inherit it. HexArgb is needed because a plain name() drops the alpha.
    setStyleSheet(QStringLiteral("#branchNoteCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(withAlpha(primary, 0.07).name(QColor::HexArgb), withAlpha(primary, 0.15).name(QColor::HexArgb)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(10);
    auto *tile = new QLabel(glyph(kChecklistGlyph), this);
    tile->setFont(phoneIconFont(22));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: white; border-radius: 12px; color: %1;").arg(primary.name()));
    col->addWidget(tile);
    auto *title = new QLabel(QStringLiteral("Before You Launch"), this);
    title->setFont(phoneFont(19, 800));
    col->addWidget(title);
    for (const QString &line : {QStringLiteral("Assign a branch manager to oversee daily ops"),
                                QStringLiteral("New branches start as \"Pending Approval\""),
                                QStringLiteral("You can onboard staff once the branch is approved")}) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *dot = new QLabel(glyph(kDotGlyph), this);
        dot->setFont(phoneIconFont(8));
        dot->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
        auto *text = new QLabel(line, this);
        text->setObjectName(QStringLiteral("branchNoteLine"));
        text->setFont(phoneFont(14));
        text->setWordWrap(true);
        row->addWidget(dot, 0, Qt::AlignVCenter);
        // The stretch gives the text all the width the dot leaves, which is what its word wrap
        // breaks against.
        row->addWidget(text, 1);
        col->addLayout(row);
    }
    col->addWidget(new GradientBanner(this));
}

} // namespace corvela
