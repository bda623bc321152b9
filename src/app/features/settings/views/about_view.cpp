/*
 * Builds the static About page: a hero card with the icon, name and tagline, then a card of
 * version details, a card of feature bullets and a closing caption. The constructor does all the
 * work, stacking these top to bottom in the column that scrollingBody() returns. The row helpers
 * give both cards the same margins and icon column. Nothing is updated after construction.
 */
#include "features/settings/views/about_view.h"

#include "features/settings/views/settings_section_card.h"
#include "features/settings/views/settings_text_card.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvela {

namespace {

QLabel *iconLabel(char16_t code, QColor color, QWidget *parent) {
    auto *icon = new QLabel(glyph(code), parent);
    icon->setFont(phoneIconFont(20));
    // The fixed width makes the text of all rows start at the same x, however wide each glyph is.
    icon->setFixedWidth(24);
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return icon;
}

// An icon, a label and its value at the right in grey.
QWidget *infoRow(char16_t code, const QString &label, const QString &value, QColor iconColor) {
    // Created without a parent, so the caller has to place it in a layout or widget that takes
    // ownership. Its labels belong to the row and go with it.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("infoRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(16);
    line->addWidget(iconLabel(code, iconColor, row));
    auto *name = new QLabel(label, row);
    name->setFont(phoneFont(15, 600));
    auto *shown = new QLabel(value, row);
    shown->setObjectName(QStringLiteral("infoValue"));
    shown->setFont(phoneFont(14));
    shown->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    // The label takes all the spare width through its stretch of 1, which pushes the value against
    // the right margin.
    line->addWidget(name, 1);
    line->addWidget(shown);
    return row;
}

QWidget *bulletRow(char16_t code, const QString &text, QColor iconColor) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("bulletRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(16);
    line->addWidget(iconLabel(code, iconColor, row));
    auto *label = new QLabel(text, row);
    label->setFont(phoneFont(14, 500));
    // Lets a long sentence continue on further lines on a narrow window instead of forcing the row
    // wider.
    label->setWordWrap(true);
    line->addWidget(label, 1);
    return row;
}

} // namespace

AboutView::AboutView(QWidget *parent) : SettingsScaffold(QStringLiteral("About"), nullptr, parent) {
    setObjectName(QStringLiteral("AboutView"));
    // Read once and written into the style sheets below, so the icons keep this colour for the
    // life of the page.
    const QColor action = MainAppColors::of(parent).kPrimaryColor();
    QVBoxLayout *col = scrollingBody(QStringLiteral("aboutScroll"), 560);
    // The widget that holds the column's layout, used as parent for the hero card and the caption.
    QWidget *content = col->parentWidget();

    auto *hero = new QFrame(content);
    hero->setObjectName(QStringLiteral("aboutHero"));
    // The #aboutHero selector limits the border and background to the card. A style sheet without
    // a selector would also reach the labels inside it and draw a border around each.
    hero->setStyleSheet(QStringLiteral("#aboutHero { background: #FFFFFF; border: 1px solid %1; border-radius: 16px; }")
                            .arg(kHairline.name()));
    auto *heroCol = new QVBoxLayout(hero);
    heroCol->setContentsMargins(20, 24, 20, 24);
    heroCol->setSpacing(10);
    auto *tile = new QLabel(glyph(phoneGlyphs::kLaundry), hero);
    tile->setFont(phoneIconFont(34));
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(64, 64);
    // HexArgb keeps the alpha in the colour name; the plain name() would drop it and paint the
    // tile in the solid action colour, hiding the icon of the same colour.
    tile->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 18px;")
                            .arg(action.name(), withAlpha(action, 0.10).name(QColor::HexArgb)));
    heroCol->addWidget(tile, 0, Qt::AlignHCenter);
    auto *name = new QLabel(QStringLiteral("Corvela"), hero);
    name->setFont(phoneFont(22, 800));
    name->setAlignment(Qt::AlignCenter);
    heroCol->addWidget(name);
    auto *line = new QLabel(
        QStringLiteral("The all-in-one laundry management platform for growing businesses across Ghana."), hero);
    line->setFont(phoneFont(14));
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    heroCol->addWidget(line);
    col->addWidget(hero);

    // Version and build are literal text here, not read from the application, so a release has to
    // change them by hand.
    col->addWidget(new SettingsSectionCard(
        QStringLiteral("APP INFO"), {infoRow(0xE88F, QStringLiteral("Version"), QStringLiteral("1.0.0 (Stable)"), action),
                                     infoRow(0xE869, QStringLiteral("Build"), QStringLiteral("2026.08"), action)}));
    col->addWidget(new SettingsSectionCard(
        QStringLiteral("WHAT'S INSIDE"),
        {bulletRow(0xE558, QStringLiteral("Track orders from drop-off to delivery"), action),
         bulletRow(phoneGlyphs::kPeople, QStringLiteral("Manage customers, staff and branches"), action),
         bulletRow(phoneGlyphs::kChart, QStringLiteral("Monitor revenue and service analytics"), action)}));
    QLabel *caption = SettingsTextCard::note(QStringLiteral("Made with care in Ghana."), content);
    caption->setAlignment(Qt::AlignCenter);
    col->addWidget(caption);
    // Takes up the leftover height, so on a tall window the cards stay together at the top.
    col->addStretch(1);
}

} // namespace corvela
