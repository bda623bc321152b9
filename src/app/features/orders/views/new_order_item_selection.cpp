/*
 * Builds the lines of an order one at a time from a form and shows them with their total until
 * they are confirmed. The services and quantity being chosen live in entry_, the finished lines in
 * items_; adding copies the entry, with the typed name and price, into a new line. When items_
 * changes, rebuildLines makes the row widgets again and redraw then sets labels, total and buttons
 * from the state; a change to the entry needs redraw alone. A removed line can be put back from
 * the snack bar. Confirming hands the customer, the lines and the main service to the review
 * route.
 */
#include "features/orders/views/new_order_item_selection.h"

#include "core/formatters/formatters.h"
#include "core/navigations/route_request.h"
#include "features/customers/views/sheet_parts.h"
#include "features/orders/models/order_item_icon.h"
#include "features/orders/views/new_order_service_tile.h"
#include "features/orders/views/new_order_stepper.h"
#include "features/orders/views/new_order_swipe_row.h"
#include "phone_widgets/elided_label.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_platform.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/snack_bar.h"
#include "phone_widgets/sub_app_bar.h"
#include "ui/main_app_colors.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace corvela {

namespace {

using namespace flowGlyphs;
constexpr char16_t kRemoveGlyph = 0xE15B;
constexpr char16_t kBagGlyph = 0xF1CC;
const QColor kErrorRed(0xE5, 0x39, 0x35);

// Adds an "s" for any count but one, so 0 gives "0 items" and 1 gives "1 item"; it suits only
// words with a regular plural.
QString plural(qsizetype n, const QString &word) {
    return QStringLiteral("%1 %2%3").arg(n).arg(word, n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

std::optional<double> parseItemPrice(const QString &typed) {
    bool ok = false;
    const double value = typed.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

// Builds the widgets once, with empty texts where redraw fills them in later. The customer is
// optional; without one the brief reads "Guest Customer" and the order goes on without a customer.
NewOrderItemSelection::NewOrderItemSelection(std::optional<Customer> customer, QWidget *parent)
    : QWidget(parent), customer_(std::move(customer)) {
    setObjectName(QStringLiteral("NewOrderItemSelection"));
    setRole(this, "screen");
    const LaundryColors colors = MainAppColors::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SubAppBar(QStringLiteral("Add items"), this, true));
    auto *stepper = new OrderStepper(OrderStep::items, this);
    auto *stepperRow = new QVBoxLayout;
    stepperRow->setContentsMargins(16, 4, 16, 8);
    stepperRow->addWidget(stepper);
    column->addLayout(stepperRow);

    QScrollArea *scroll = screenScroll(this, QStringLiteral("itemScroll"));
    QWidget *content = scroll->widget();
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(16, 0, 16, 0);
    body->setSpacing(14);
    column->addWidget(scroll, 1);

    // The customer brief.
    auto *brief = whiteCard(content, QStringLiteral("customerBrief"));
    auto *briefRow = new QHBoxLayout(brief);
    briefRow->setContentsMargins(14, 12, 14, 12);
    briefRow->setSpacing(12);
    auto *avatar = glyphLabel(kPerson, 24, colors.primary(), brief);
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 2px solid %1; border-radius: 22px;")
                              .arg(colors.primary().name(), withAlpha(colors.primary(), 0.10).name(QColor::HexArgb)));
    briefRow->addWidget(avatar);
    auto *briefText = new QVBoxLayout;
    briefText->setSpacing(2);
    // One line cut with an ellipsis: a long name must not widen the screen past the form.
    auto *briefName = new ElidedLabel(customer_ ? customer_->name : QStringLiteral("Guest Customer"), 1, brief);
    briefName->setFont(phoneFont(16, 800));
    briefName->setColor(colors.kTextColor());
    briefName->setObjectName(QStringLiteral("briefName"));
    QString second;
    // With a tier the line reads tier, bullet, phone; without one just the phone; for a guest it
    // stays empty.
    if (customer_) second = customer_->tier ? *customer_->tier + QStringLiteral(" \u2022 ") + customer_->phone : customer_->phone;
    auto *briefLine = styledText(second, 13, 500, kMutedGrey, brief);
    briefLine->setObjectName(QStringLiteral("briefLine"));
    briefText->addWidget(briefName);
    briefText->addWidget(briefLine);
    briefRow->addLayout(briefText, 1);
    body->addWidget(brief);

    // The services.
    body->addWidget(styledText(QStringLiteral("Select Services"), 17, 800, colors.kTextColor(), content));
    auto *pickLine = styledText(QStringLiteral("Pick one or more for this item, e.g. Wash & Fold + Ironing."), 13, 500, kMutedGrey, content);
    pickLine->setWordWrap(true);
    body->addWidget(pickLine);
    grid_ = new QGridLayout;
    grid_->setSpacing(10);
    // The tiles are made here but not yet placed: resizeEvent puts them into the grid, since the
    // number of columns depends on the width.
    for (ServiceType service : kServiceTypes) {
        auto *tile = new NewOrderServiceTile(service, content);
        // The service is captured by value because the loop variable is gone by the time of a
        // click.
        connect(tile, &QAbstractButton::clicked, this, [this, service] { toggleService(service); });
        tiles_ << tile;
    }
    body->addLayout(grid_);

    // The entry form beside or above the lines.
    split_ = new QBoxLayout(QBoxLayout::TopToBottom);
    split_->setSpacing(14);
    body->addLayout(split_);

    auto *form = whiteCard(content, QStringLiteral("entryForm"));
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(16, 14, 16, 16);
    formColumn->setSpacing(8);
    auto *headerRow = new QHBoxLayout;
    formIcon_ = glyphLabel(serviceGlyph(ServiceType::washAndFold), 22, colors.primary(), form);
    formHeader_ = styledText(QString(), 15, 800, colors.kTextColor(), form);
    formHeader_->setObjectName(QStringLiteral("formHeader"));
    formHeader_->setWordWrap(true);
    headerRow->addWidget(formIcon_);
    headerRow->addWidget(formHeader_, 1);
    formColumn->addLayout(headerRow);

    auto *nameLabel = new QLabel(QStringLiteral("Item Name"), form);
    nameLabel->setProperty("laundryRole", QStringLiteral("fieldLabel"));
    name_ = new QLineEdit(form);
    name_->setObjectName(QStringLiteral("itemName"));
    name_->setPlaceholderText(QStringLiteral("e.g. Mens Suit, Duvet Cover"));
    name_->setAccessibleName(QStringLiteral("Item Name"));
    nameLabel->setBuddy(name_);
    formColumn->addWidget(nameLabel);
    formColumn->addWidget(name_);

    auto *priceLabel = new QLabel(QStringLiteral("Price"), form);
    priceLabel->setProperty("laundryRole", QStringLiteral("fieldLabel"));
    price_ = new QLineEdit(form);
    price_->setObjectName(QStringLiteral("itemPrice"));
    price_->setPlaceholderText(QStringLiteral("0.00"));
    price_->setAccessibleName(QStringLiteral("Price"));
    // A hint only shapes the on-screen keyboard and blocks no other input, so parseItemPrice still
    // has to check the text.
    price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The currency sign is a label laid over the field, not part of its text, so price_->text()
    // holds just what was typed and can be parsed as a number.
    auto *prefix = new QLabel(kCurrencyPrefix.trimmed(), price_);
    prefix->setFont(phoneFont(15, 700));
    prefix->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kMutedGrey.name()));
    prefix->move(15, 14);
    // Lets a click on the sign reach the field beneath and put the cursor there.
    prefix->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeps the typed digits clear of the sign, which sits at the left edge of the field.
    price_->setTextMargins(40, 0, 0, 0);
    priceLabel->setBuddy(price_);
    formColumn->addWidget(priceLabel);
    formColumn->addWidget(price_);

    formColumn->addWidget(styledText(QStringLiteral("Quantity"), 13, 600, kMutedGrey, form));
    auto *stepperBox = new QHBoxLayout;
    minus_ = new IconButton(kRemoveGlyph, QStringLiteral("Less"), form, 44);
    minus_->setObjectName(QStringLiteral("quantityMinus"));
    plus_ = new IconButton(kAdd, QStringLiteral("More"), form, 44);
    plus_->setObjectName(QStringLiteral("quantityPlus"));
    plus_->setPrimaryTint(0.12);
    quantityLabel_ = styledText(QString(), 17, 800, colors.kTextColor(), form);
    quantityLabel_->setObjectName(QStringLiteral("quantityLabel"));
    quantityLabel_->setAlignment(Qt::AlignCenter);
    stepperBox->addWidget(minus_);
    stepperBox->addWidget(quantityLabel_, 1);
    stepperBox->addWidget(plus_);
    formColumn->addLayout(stepperBox);

    add_ = new PhoneButton(QStringLiteral("Add to Order"), PhoneButton::Kind::Filled, form);
    add_->setObjectName(QStringLiteral("addToOrder"));
    add_->setIcon(glyphIcon(kAdd, colors.onPrimary()));
    formColumn->addWidget(add_);
    split_->addWidget(form, 1);

    auto *lines = whiteCard(content, QStringLiteral("orderItemsCard"));
    auto *linesOuter = new QVBoxLayout(lines);
    linesOuter->setContentsMargins(16, 14, 16, 16);
    linesOuter->setSpacing(10);
    auto *linesHead = new QHBoxLayout;
    linesHead->addWidget(styledText(QStringLiteral("Order Items"), 15, 800, colors.kTextColor(), lines));
    countBadge_ = styledText(QString(), 12, 700, colors.primary(), lines);
    countBadge_->setObjectName(QStringLiteral("itemCount"));
    countBadge_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 8px;")
                                   .arg(colors.primary().name(), withAlpha(colors.primary(), 0.10).name(QColor::HexArgb)));
    linesHead->addWidget(countBadge_);
    linesHead->addStretch(1);
    linesOuter->addLayout(linesHead);
    linesColumn_ = new QVBoxLayout;
    linesColumn_->setSpacing(6);
    linesOuter->addLayout(linesColumn_);
    // Kept as a child of the lines card even when hidden: rebuildLines finds the card through its
    // parent.
    emptyLines_ = new QWidget(lines);
    emptyLines_->setObjectName(QStringLiteral("noItemsYet"));
    auto *emptyColumn = new QVBoxLayout(emptyLines_);
    emptyColumn->setAlignment(Qt::AlignHCenter);
    auto *bag = glyphLabel(kBagGlyph, 36, kMutedGrey, emptyLines_);
    bag->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(bag);
    auto *none = styledText(QStringLiteral("No items yet"), 14, 700, colors.kTextColor(), emptyLines_);
    none->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(none);
    auto *hint = styledText(QStringLiteral("Add items using the form above"), 13, 500, kMutedGrey, emptyLines_);
    hint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(hint);
    linesOuter->addWidget(emptyLines_);
    totalRow_ = new QWidget(lines);
    auto *totalLayout = new QHBoxLayout(totalRow_);
    totalLayout->setContentsMargins(0, 8, 0, 0);
    totalLayout->addWidget(styledText(QStringLiteral("Total"), 15, 800, colors.kTextColor(), totalRow_));
    totalLayout->addStretch(1);
    total_ = styledText(QString(), 15, 800, colors.primary(), totalRow_);
    total_->setObjectName(QStringLiteral("itemsTotal"));
    totalLayout->addWidget(total_);
    totalRow_->setStyleSheet(QStringLiteral("border-top: 1px solid #E6E0D6;"));
    linesOuter->addWidget(totalRow_);
    // Both cards get the same share of the width when side by side. Top alignment keeps this one
    // at its own height rather than stretched to match the form.
    split_->addWidget(lines, 1, Qt::AlignTop);
    body->addSpacing(100);
    body->addStretch(1);

    // The bottom bar.
    auto *bar = new QWidget(this);
    setRole(bar, "screen");
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(16, 8, 16, 16);
    confirm_ = new PhoneButton(QString(), PhoneButton::Kind::Filled, bar);
    confirm_->setObjectName(QStringLiteral("confirmItems"));
    // Right-to-left layout puts the icon after the text, so the forward arrow that redraw sets
    // stands at the end of the label.
    confirm_->setLayoutDirection(Qt::RightToLeft);
    confirm_->setStyleSheet(QStringLiteral("QPushButton:disabled { background-color: #D6D3CE; color: white; }"));
    barLayout->addWidget(confirm_);
    // The bar is added to the outer column, not to the scrolled content, so the confirm button
    // stays in view while the lines scroll.
    column->addWidget(bar);

    // Return leads through the form: from the name to the price, and from the price straight to
    // adding the line.
    connect(name_, &QLineEdit::returnPressed, price_, [this] { price_->setFocus(); });
    connect(price_, &QLineEdit::returnPressed, this, &NewOrderItemSelection::addToOrder);
    connect(add_, &QPushButton::clicked, this, &NewOrderItemSelection::addToOrder);
    connect(minus_, &QAbstractButton::clicked, this, [this] {
        // The quantity never drops below one; redraw disables the button at the same limit.
        if (entry_.quantity < 2) return;
        --entry_.quantity;
        redraw();
    });
    connect(plus_, &QAbstractButton::clicked, this, [this] {
        ++entry_.quantity;
        redraw();
    });
    connect(confirm_, &QPushButton::clicked, this, &NewOrderItemSelection::confirm);
    // These two come last because they use widgets made throughout the constructor, among them the
    // empty message, the total row and the confirm button.
    rebuildLines();
    redraw();
}

// Gives null when no tile stands for the service.
NewOrderServiceTile *NewOrderItemSelection::tile(ServiceType service) const {
    for (auto *t : tiles_)
        if (t->service() == service) return t;
    return nullptr;
}

// Rows stand in the order of the items, so the index is the item's position. The pointer holds
// only until the next rebuild, which replaces the rows; an index out of range gives null.
QWidget *NewOrderItemSelection::lineRow(int index) const {
    return index >= 0 && index < lineRows_.size() ? lineRows_[index] : nullptr;
}

// Joins the chosen services in the order entry_ holds them, for example "Wash & Fold + Ironing".
QString NewOrderItemSelection::selectedLabel() const {
    QStringList labels;
    for (ServiceType s : entry_.services) labels << serviceTypeLabel(s);
    return labels.join(QStringLiteral(" + "));
}

// Two widths matter here: tiles go from two columns to four above 640, the cards go side by side
// above 600. At 620 the cards are therefore side by side while the tiles still have two columns.
void NewOrderItemSelection::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The grid's own width decides its columns; the screen's width decides the split.
    const int columns = width() - 40 > 600 ? 4 : 2;
    // The last column count is kept as a property so that the tiles move only when it changes.
    // Before the first resize the property is unset and reads 0, which matches neither 2 nor 4, so
    // the tiles are placed then.
    if (property("tileColumns").toInt() != columns) {
        setProperty("tileColumns", columns);
        for (auto *t : tiles_) grid_->removeWidget(t);
        // Unused columns are set back to zero because a grid keeps their stretch: after going from
        // four to two, the empty ones would still take half the width.
        for (int c = 0; c < 4; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
        // Tile 3 lands in row 1, column 1 with two columns, and in row 0, column 3 with four.
        for (int i = 0; i < tiles_.size(); ++i) grid_->addWidget(tiles_[i], i / columns, i % columns);
    }
    split_->setDirection(width() > 600 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// The tile marks, the form's icon and header and the unit beside the quantity are read from the
// entry again, hence the full redraw.
void NewOrderItemSelection::toggleService(ServiceType service) {
    entry_.toggle(service);
    redraw();
}

// Adds a line only when both the name and the price hold up; otherwise items_ and the typed text
// are left alone and the fields at fault are marked.
void NewOrderItemSelection::addToOrder() {
    const QString name = name_->text().trimmed();
    const std::optional<double> price = parseItemPrice(price_->text());
    const bool missingName = name.isEmpty();
    if (!missingName && price) {
        nameError_ = priceError_ = false;
        // A copy, so entry_ keeps its services and the next item starts with the same choice; just
        // the quantity goes back to one. Name and price have to be on the copy before toItem turns
        // it into a line.
        ItemDraft line = entry_;
        line.name = name;
        line.price = price;
        items_ << line.toItem();
        name_->clear();
        price_->clear();
        entry_.quantity = 1;
        // The rows are made again before redraw, as after other changes to items_.
        rebuildLines();
        redraw();
        name_->setFocus();
        PhonePlatform::instance().lightHaptic();
        return;
    }
    // Both fields can be marked at once, but the message and the focus go to the name first: an
    // empty name with the price "0" turns both red and asks for the name.
    nameError_ = missingName;
    priceError_ = !price;
    redraw();
    SnackBar *bar = SnackBar::show(this, missingName ? QStringLiteral("Please enter an item name")
                                                     : QStringLiteral("Please enter a valid price"));
    // The snack bar may be null, so the colour is set only when there is one.
    if (bar) bar->setFill(kErrorRed);
    (missingName ? name_ : price_)->setFocus();
}

// The index is the position the row had when it was built. It still fits because a change to
// items_ rebuilds the rows with new positions; one outside the list is ignored.
void NewOrderItemSelection::removeItem(int index) {
    if (index < 0 || index >= items_.size()) return;
    // Taken by value, since both the message and the Undo below need the line after it has left
    // the list.
    const OrderItem removed = items_.takeAt(index);
    rebuildLines();
    redraw();
    // An Undo acts once, and only while this screen is there to take the line back.
    auto used = std::make_shared<bool>(false);
    // The snack bar's action may outlive this screen, so it holds a guarded pointer instead of a
    // bare one. The used flag is shared because copies of the action must agree on whether it has
    // run.
    QPointer<NewOrderItemSelection> self(this);
    SnackBar::Action undo{QStringLiteral("Undo"), [self, used, removed, index] {
                              if (!self || *used) return;
                              *used = true;
                              self->items_.insert(std::min<qsizetype>(index, self->items_.size()), removed);
                              self->rebuildLines();
                              self->redraw();
                          }};
    SnackBar::show(this, removed.name + QStringLiteral(" removed"), undo);
}

void NewOrderItemSelection::rebuildLines() {
    // Line widgets hold nothing the user typed, so they are made again from the list.
    for (QWidget *row : lineRows_) row->deleteLater();
    // The old rows are only due for deletion, not yet gone: a swipe gets here from within the
    // row's own signal, and deleting that row on the spot would pull it from under the running
    // call.
    lineRows_.clear();
    const LaundryColors colors = MainAppColors::of(this);
    QWidget *card = emptyLines_->parentWidget();
    for (int i = 0; i < items_.size(); ++i) {
        const OrderItem &item = items_[i];
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("lineContent"));
        // The name selector keeps the white background to this widget; a bare rule would pass on
        // to the labels inside.
        content->setStyleSheet(QStringLiteral("#lineContent { background: white; }"));
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(4, 6, 4, 6);
        row->setSpacing(10);
        auto *itemIcon = glyphLabel(char16_t(orderItemIconCodePoint(item.icon)), 22, colors.primary(), content);
        row->addWidget(itemIcon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = styledText(item.name, 14, 700, colors.kTextColor(), content);
        name->setObjectName(QStringLiteral("lineName"));
        texts->addWidget(name);
        auto *detail = styledText(item.servicesLabel() + QStringLiteral(" \u2022 ") + item.quantityLabel, 12, 500, kMutedGrey, content);
        detail->setObjectName(QStringLiteral("lineDetail"));
        texts->addWidget(detail);
        row->addLayout(texts, 1);
        row->addWidget(styledText(formatAmount(item.price), 14, 800, colors.kTextColor(), content));
        auto *swipe = new NewOrderSwipeRow(content, card);
        swipe->setObjectName(QStringLiteral("itemLine-%1").arg(i));
        // Read after the texts are in the layout, so the size hint covers both lines of text and
        // the row cannot be squeezed below them.
        swipe->setMinimumHeight(content->sizeHint().height());
        // The position is captured by value and names the right item until the next rebuild
        // replaces this row.
        connect(swipe, &NewOrderSwipeRow::swiped, this, [this, i] { removeItem(i); });
        linesColumn_->addWidget(swipe);
        lineRows_ << swipe;
    }
}

// Sets the existing widgets from entry_, items_ and the two error flags, and may be called as
// often as needed. It does not touch the line rows, so a change to items_ needs rebuildLines as
// well.
void NewOrderItemSelection::redraw() {
    const LaundryColors colors = MainAppColors::of(this);
    for (auto *t : tiles_) t->setSelected(entry_.services.contains(t->service()));
    formIcon_->setText(glyph(serviceGlyph(entry_.main())));
    formHeader_->setText(QStringLiteral("Add ") + selectedLabel() + QStringLiteral(" Item"));
    quantityLabel_->setText(QStringLiteral("%1 %2").arg(entry_.quantity).arg(entry_.unit()));
    minus_->setEnabled(entry_.quantity >= 2);
    minus_->setGlyphColor(entry_.quantity >= 2 ? colors.kTextColor() : QColor(0xC8, 0xC4, 0xBC));
    // The error style names the focused state too, because a failed add moves the focus into a
    // marked field and the red must stay visible there. Without an error, focus shows the primary
    // colour.
    const auto fieldStyle = [&](bool error) {
        const QString red = kErrorRed.name();
        return error ? QStringLiteral("QLineEdit, QLineEdit:focus { border: 2px solid %1; padding: 11px 13px; }").arg(red)
                     : QStringLiteral("QLineEdit { border: 1px solid #E6E0D6; }"
                                      " QLineEdit:focus { border: 2px solid %1; padding: 11px 13px; }")
                           .arg(colors.primary().name());
    };
    name_->setStyleSheet(fieldStyle(nameError_));
    price_->setStyleSheet(fieldStyle(priceError_));
    name_->setProperty("invalid", nameError_);
    price_->setProperty("invalid", priceError_);

    const qsizetype n = items_.size();
    // With no lines the badge and total hide and the empty message shows; from the first line on
    // it is the other way round.
    countBadge_->setVisible(n > 0);
    countBadge_->setText(plural(n, QStringLiteral("item")));
    emptyLines_->setVisible(n == 0);
    totalRow_->setVisible(n > 0);
    // Adds the prices as they stand in the lines; the quantity is not multiplied in here, nor in
    // the amount shown on a row.
    double sum = 0;
    for (const OrderItem &item : items_) sum += item.price;
    total_->setText(formatAmount(sum));
    confirm_->setEnabled(n > 0);
    // One line gives "Confirm 1 Item", three give "Confirm 3 Items"; with none the disabled button
    // tells what is needed.
    confirm_->setText(n > 0 ? QStringLiteral("Confirm ") + plural(n, QStringLiteral("Item")) : QStringLiteral("Add items to continue"));
    // The empty icon takes away the arrow left from an earlier state once the last line is
    // removed.
    confirm_->setIcon(n > 0 ? glyphIcon(kForward, colors.onPrimary()) : QIcon());
}

// Opens the review with what the screen holds and clears nothing here. The list is checked again,
// so an empty order goes no further even if this is called without the button.
void NewOrderItemSelection::confirm() {
    if (items_.isEmpty()) return;
    RouteMap map;
    // For a guest the key is left out altogether, so the absence of "customer" is what tells the
    // two cases apart.
    if (customer_) map.set(QStringLiteral("customer"), *customer_);
    map.set(QStringLiteral("items"), items_);
    // Comes from the form as it stands now, not from the lines; adding a line leaves the chosen
    // services in place, so it is the latest choice.
    map.set(QStringLiteral("service"), entry_.main());
    if (auto *navigator = PhoneNavigator::of(this)) navigator->open(RouteRequests::newOrderReview(map));
}

} // namespace corvela
