/*
 * Shows how a draft palette would look, on a full page laid over the given widget. The draft
 * becomes a theme that is applied to page_, while panels and labels get their own colours straight
 * from the draft or the theme. The constructor builds everything from the shop profile and orders
 * as they are at that moment and then shows the overlay, so later changes to that data do not
 * appear. The preview ends through the back button, or through the apply button, which also runs
 * the caller's callback.
 */
#include "features/settings/views/palette_preview.h"

#include "core/data/app_data.h"
#include "core/formatters/formatters.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/scroll_column.h"
#include "ui/laundry_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela {

namespace {

// The colour sits in the label's own style sheet, which takes precedence over one set on a parent.
// The transparent background lets the panel or card behind the label show through.
QLabel *text(const QString &value, int size, int weight, QColor colour, QWidget *parent) {
    auto *label = new QLabel(value, parent);
    label->setFont(phoneFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    label->setWordWrap(true);
    return label;
}

// The #name selector limits the fill and the rounded corners to this frame. Without it the rule
// would also reach the child widgets, such as the button in the panel.
QFrame *box(const QString &name, QColor fill, QWidget *parent) {
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 18px; }").arg(name, fill.name()));
    return frame;
}

} // namespace

PalettePreview::PalettePreview(QWidget *place, const ShopAppearance &draft, std::function<void()> apply)
    : ModalOverlay(place, 0.0, false) {
    setObjectName(QStringLiteral("palettePreview"));
    page_ = new QWidget(this);
    page_->setObjectName(QStringLiteral("previewPage"));
    const LaundryTheme theme = laundryTheme(draft);
    theme.applyTo(page_);
    setRole(page_, "screen");
    // A reference into the local theme is enough, because the labels turn the colour into style
    // text at once and nothing keeps the reference after the constructor.
    const LaundryColors &colors = theme.colors;
    auto *col = new QVBoxLayout(page_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *bar = new QWidget(page_);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    auto *back = new IconButton(phoneGlyphs::kBack, QStringLiteral("Back"), bar);
    back->setObjectName(QStringLiteral("previewBack"));
    connect(back, &QAbstractButton::clicked, this, &PalettePreview::close);
    barRow->addWidget(back);
    barRow->addWidget(text(QStringLiteral("Preview"), 20, 800, colors.kTextColor(), bar), 1);
    col->addWidget(bar);

    auto *scroll = makeScrollColumn(QStringLiteral("previewScroll"), page_);
    col->addWidget(scroll, 1);
    QWidget *content = centredContent(scroll, 640, {16, 8, 16, 24});
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(14);
    body->addWidget(text(QStringLiteral("A fresh day."), 26, 800, colors.kTextColor(), content));

    const QColor panel = ShopAppearance::color(draft.secondaryColor);
    // The text colour is worked out from the panel's own fill, so it follows the draft and not the
    // theme's general text colour.
    const QColor onPanel = ShopAppearance::foreground(panel);
    QFrame *hero = box(QStringLiteral("previewPanel"), panel, content);
    auto *heroCol = new QVBoxLayout(hero);
    heroCol->setContentsMargins(18, 18, 18, 18);
    heroCol->setSpacing(6);
    const std::optional<ShopProfile> &profile = AppData::shop().shop();
    // Without a profile the panel still appears, with a general name in place of the shop's.
    heroCol->addWidget(text(profile ? profile->shopName : QStringLiteral("Your laundry"), 18, 800, onPanel, hero));
    const QList<Order> &orders = AppData::orders().orders();
    // Counts the whole list, while the cards below show two orders at most.
    heroCol->addWidget(text(QString::number(orders.size()) + QStringLiteral(" orders"), 14, 500, onPanel, hero));
    // Has no click handler: in the preview it only shows how a filled button looks on the panel.
    auto *newOrder = new PhoneButton(QStringLiteral("New order"), PhoneButton::Kind::Filled, hero);
    newOrder->setObjectName(QStringLiteral("previewNewOrder"));
    heroCol->addWidget(newOrder, 0, Qt::AlignLeft);
    body->addWidget(hero);

    // Zero orders give no card and one order gives one; with five, only previewOrder0 and
    // previewOrder1 are made.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, orders.size()); ++i) {
        const Order &o = orders.at(i);
        QFrame *card = box(QStringLiteral("previewOrder%1").arg(i), Qt::white, content);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 16, 12);
        auto *left = new QVBoxLayout;
        left->addWidget(text(o.customer->name, 15, 700, colors.kTextColor(), card));
        left->addWidget(text(orderStatusName(o.status), 12, 500, kMutedGrey, card));
        row->addLayout(left, 1);
        row->addWidget(text(formatAmount(o.amount), 15, 700, colors.kTextColor(), card));
        body->addWidget(card);
    }

    const QColor highlight = ShopAppearance::color(draft.highlightColor);
    QFrame *selection = box(QStringLiteral("previewHighlight"), highlight, content);
    auto *selectionRow = new QHBoxLayout(selection);
    selectionRow->setContentsMargins(16, 14, 16, 14);
    selectionRow->addWidget(text(QStringLiteral("Your selections will look like this"), 14, 700,
                                 ShopAppearance::foreground(highlight), selection));
    body->addWidget(selection);

    // An empty callback makes this a view-only preview, with Back as the one button that closes
    // it.
    if (apply) {
        apply_ = new PhoneButton(QStringLiteral("Apply this palette"), PhoneButton::Kind::Filled, content);
        apply_->setObjectName(QStringLiteral("applyPalette"));
        // The callback is captured by value, since the constructor's argument is gone by the time
        // of the click. The preview is closed before the palette is applied.
        connect(apply_, &QPushButton::clicked, this, [this, apply] {
            close();
            apply();
        });
        body->addWidget(apply_);
    }
    body->addStretch(1);
    // page_ gets its size from setGeometry and not from a layout, so it has to be placed once
    // before the first show.
    layoutContent();
    show();
    raise();
}

void PalettePreview::close() { finish(); }

// Makes page_ fill the overlay. Its size follows only through this call, so it has to run again
// whenever the overlay is resized.
void PalettePreview::layoutContent() { page_->setGeometry(rect()); }

} // namespace corvela
