/*
 * Shows the finished phone order as a summary card, takes the pickup day, slot and notes, and
 * stores the order. The constructor builds the widgets once and ends in redraw(), which later
 * carries the changing state (chosen chip, picked date, saving_) back into the chips and the save
 * button. A click on save goes through saveOrder() and buildOrder() into the coroutine runSave(),
 * which leads home on success and otherwise frees the button for another try. Both coroutines are
 * static and hold the screen by QPointer, because it can be destroyed while they wait.
 */
#include "features/orders/views/new_order_review_save.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/data/app_data.h"
#include "core/formatters/formatters.h"
#include "core/formatters/order_labels.h"
#include "core/navigations/route_request.h"
#include "features/customers/views/sheet_parts.h"
#include "features/orders/data/new_order_save.h"
#include "features/orders/models/order_item_icon.h"
#include "features/orders/views/new_order_stepper.h"
#include "features/receipts/receipts.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_pickers.h"
#include "phone_widgets/phone_platform.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/snack_bar.h"
#include "phone_widgets/sub_app_bar.h"
#include "features/orders/data/new_order_draft.h"
#include "ui/main_app_colors.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela {

namespace {

// Code points from the private use area: they show as icons only in a font that assigns them one.
constexpr char16_t kReceiptGlyph = 0xE8B0;
constexpr char16_t kBackGlyph = 0xE5C4;

// One pickup-day choice.
class DateChoice : public QAbstractButton {
public:
    DateChoice(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(84);
    }
    // Hides QWidget::show() by name, so a plain show() on this type does not compile. A chip has
    // no content to paint until redraw() calls this for the first time.
    void show(const DateChip &chip, bool selected, const QString &customLabel) {
        chip_ = chip;
        selected_ = selected;
        customLabel_ = customLabel;
        // A chip with label "Mon", day "5" and month "May" is read out as "Mon 5 May"; the custom
        // chip reads its picked date, or "Custom" before there is one. The button's text gets the
        // same words, although paintEvent() draws from chip_ instead.
        setAccessibleName(chip.isCustom ? (customLabel.isEmpty() ? QStringLiteral("Custom") : customLabel)
                                        : chip.label + QLatin1Char(' ') + chip.day + QLatin1Char(' ') + chip.month);
        setText(accessibleName());
        update();
    }
    QSize sizeHint() const override { return {70, 84}; }

protected:
    // Text is placed from the top of the box that paintChoiceBox returns: label at 8 to 26, day at
    // 26 to 56, month at 56 to 74. The bands touch without overlapping and count on the fixed
    // height of 84, so a larger font means moving the offsets together.
    void paintEvent(QPaintEvent *) override {
        const LaundryColors colors = MainAppColors::of(this);
        QPainter p(this);
        const QRectF box = paintChoiceBox(p, rect(), selected_ ? withAlpha(colors.primary(), 0.10) : QColor(0xF1, 0xEF, 0xEA),
                                          selected_ ? QPen(colors.primary(), 2) : QPen(Qt::NoPen));
        const QColor accent = selected_ ? colors.primary() : kMutedGrey;
        // The custom chip has no day or month to draw. Its icon and text stay grey when selected;
        // only the box shows the selection.
        if (chip_.isCustom) {
            p.setPen(kMutedGrey);
            p.setFont(phoneIconFont(22));
            p.drawText(QRectF(box.left(), box.top() + 12, box.width(), 26), Qt::AlignCenter, glyph(phoneGlyphs::kCalendar));
            p.setFont(phoneFont(12, 700));
            p.drawText(QRectF(box.left(), box.top() + 44, box.width(), 22), Qt::AlignCenter,
                       customLabel_.isEmpty() ? QStringLiteral("Custom") : customLabel_);
            return;
        }
        p.setPen(accent);
        p.setFont(phoneFont(11, 800));
        p.drawText(QRectF(box.left(), box.top() + 8, box.width(), 18), Qt::AlignCenter, chip_.label.toUpper());
        p.setPen(selected_ ? colors.primary() : QColor(Qt::black));
        p.setFont(phoneFont(22, 800));
        p.drawText(QRectF(box.left(), box.top() + 26, box.width(), 30), Qt::AlignCenter, chip_.day);
        p.setPen(accent);
        p.setFont(phoneFont(12, 600));
        p.drawText(QRectF(box.left(), box.top() + 56, box.width(), 18), Qt::AlignCenter, chip_.month);
    }

private:
    DateChip chip_;
    bool selected_ = false;
    QString customLabel_;
};

} // namespace

// A fraction, not a percentage: callers multiply by it, so 0.08 adds 8 to a subtotal of 100. The
// database check comes first so that AppData::shop() is not touched without one.
double NewOrderReviewSave::taxRate() {
    if (!AppData::hasDatabase()) return 0;
    const std::optional<ShopProfile> &shop = AppData::shop().shop();
    return shop ? shop->taxRate : 0;
}

// today_ is declared before dates_ in the class, and members are initialised in that order, so the
// chips can be built from it here. The day is read once: chips, picker and buildOrder() keep
// counting from the same day even if the screen stays open past midnight.
NewOrderReviewSave::NewOrderReviewSave(std::optional<Customer> customer, QList<OrderItem> items, QWidget *parent)
    : QWidget(parent), customer_(std::move(customer)), items_(std::move(items)), today_(Clock::now().toLocalTime().date()),
      dates_(pickupDateChips(today_)) {
    setObjectName(QStringLiteral("NewOrderReviewSave"));
    setRole(this, "screen");
    const LaundryColors colors = MainAppColors::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SubAppBar(QStringLiteral("Ready to save"), this, true));
    auto *stepperRow = new QVBoxLayout;
    stepperRow->setContentsMargins(16, 4, 16, 8);
    stepperRow->addWidget(new OrderStepper(OrderStep::review, this));
    column->addLayout(stepperRow);

    QScrollArea *scroll = screenScroll(this, QStringLiteral("reviewScroll"));
    QWidget *content = scroll->widget();
    column->addWidget(scroll, 1);
    // Starts in the narrow form, with the summary at index 0 and everything else in one layout at
    // index 1. resizeEvent() relies on exactly these two entries.
    columns_ = new QBoxLayout(QBoxLayout::TopToBottom, content);
    columns_->setContentsMargins(16, 0, 16, 20);
    columns_->setSpacing(14);
    auto *left = new QVBoxLayout;
    left->setSpacing(14);

    // The summary.
    const double rate = taxRate();
    // item.price is taken as the amount of the whole line; the quantity does not enter the sum.
    // buildOrder() adds up the same way, and both must change together or the stored amount
    // differs from the one shown.
    double subtotal = 0;
    for (const OrderItem &item : items_) subtotal += item.price;
    summary_ = whiteCard(content, QStringLiteral("orderSummary"));
    auto *summaryColumn = new QVBoxLayout(summary_);
    summaryColumn->setContentsMargins(0, 0, 0, 0);
    summaryColumn->setSpacing(0);
    auto *band = new QWidget(summary_);
    band->setObjectName(QStringLiteral("summaryBand"));
    // The id selector limits the background to the band itself; a bare rule would also reach the
    // labels inside. HexArgb keeps the alpha, which the default name() drops.
    band->setStyleSheet(QStringLiteral("#summaryBand { background: %1; border-top-left-radius: 18px;"
                                       " border-top-right-radius: 18px; }")
                            .arg(withAlpha(colors.primary(), 0.05).name(QColor::HexArgb)));
    auto *bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(16, 14, 16, 14);
    bandColumn->setSpacing(4);
    bandColumn->addWidget(sectionCaption(QStringLiteral("ORDER SUMMARY"), band));
    auto *nameRow = new QHBoxLayout;
    auto *name = styledText(customer_ ? customer_->name : QStringLiteral("Guest Customer"), 18, 800, colors.kTextColor(), band);
    name->setObjectName(QStringLiteral("summaryCustomer"));
    nameRow->addWidget(name, 1);
    auto *badge = styledText(QStringLiteral("NEW ORDER"), 11, 800, colors.onPrimary(), band);
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                             .arg(colors.onPrimary().name(), colors.primary().name()));
    nameRow->addWidget(badge);
    bandColumn->addLayout(nameRow);
    // The label is created for a guest too, with empty text, which summaryText() then leaves out.
    auto *phone = styledText(customer_ ? customer_->phone : QString(), 13, 500, kMutedGrey, band);
    phone->setObjectName(QStringLiteral("summaryPhone"));
    bandColumn->addWidget(phone);
    summaryColumn->addWidget(band);

    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(16, 8, 16, 8);
    rows->setSpacing(0);
    // An empty order still gets its screen, with totals of 0; redraw() and saveOrder() keep it
    // from being stored.
    if (items_.isEmpty()) {
        auto *none = styledText(QStringLiteral("No items added"), 14, 600, kMutedGrey, summary_);
        none->setObjectName(QStringLiteral("noItemsAdded"));
        rows->addWidget(none);
    }
    for (int i = 0; i < items_.size(); ++i) {
        const OrderItem &item = items_[i];
        auto *row = new QWidget(summary_);
        row->setObjectName(QStringLiteral("summaryLine"));
        // Rules go between rows only: three items get two of them, the first row none.
        if (i > 0) row->setStyleSheet(QStringLiteral("#summaryLine { border-top: 1px solid #EEE9E0; }"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 8, 0, 8);
        auto *iconLabel = new QLabel(glyph(char16_t(orderItemIconCodePoint(item.icon))), row);
        iconLabel->setFont(phoneIconFont(22));
        iconLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colors.primary().name()));
        rowLayout->addWidget(iconLabel);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(styledText(item.name, 14, 700, colors.kTextColor(), row));
        texts->addWidget(styledText(item.servicesLabel() + QStringLiteral(" \u2022 ") + item.quantityLabel, 12, 500, kMutedGrey, row));
        rowLayout->addLayout(texts, 1);
        rowLayout->addWidget(styledText(formatAmount(item.price), 14, 800, colors.kTextColor(), row));
        rows->addWidget(row);
    }
    summaryColumn->addLayout(rows);

    auto *totals = new QWidget(summary_);
    totals->setObjectName(QStringLiteral("summaryTotals"));
    totals->setStyleSheet(QStringLiteral("#summaryTotals { background: %1; border-bottom-left-radius: 18px;"
                                         " border-bottom-right-radius: 18px; }")
                              .arg(colors.appearance.highlightColor));
    auto *totalsColumn = new QVBoxLayout(totals);
    totalsColumn->setContentsMargins(16, 12, 16, 14);
    totalsColumn->setSpacing(6);
    const QColor onHighlight = colors.onHighlight();
    // Adds one row of label and amount. It captures constructor locals by reference, so it must
    // not be kept for a later call.
    auto addTotal = [&](const QString &label, const QString &value, const QString &objectName, bool strong) {
        auto *line = new QHBoxLayout;
        line->addWidget(styledText(label, strong ? 17 : 14, strong ? 800 : 600, onHighlight, totals));
        line->addStretch(1);
        auto *amount = styledText(value, strong ? 18 : 14, 800, strong ? colors.primary() : onHighlight, totals);
        amount->setObjectName(objectName);
        line->addWidget(amount);
        totalsColumn->addLayout(line);
    };
    // Lines of 12 and 8 at a rate of 0.05 show subtotal 20, tax 1 and total 21. At rate 0 the tax
    // row is left out and the total equals the subtotal.
    addTotal(QStringLiteral("Subtotal"), formatAmount(subtotal), QStringLiteral("subtotalAmount"), false);
    if (rate > 0) addTotal(taxLabel(rate), formatAmount(subtotal * rate), QStringLiteral("taxAmount"), false);
    auto *rule = new QWidget(totals);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(withAlpha(onHighlight, 0.2).name(QColor::HexArgb)));
    totalsColumn->addWidget(rule);
    addTotal(QStringLiteral("Total"), formatAmount(subtotal + subtotal * rate), QStringLiteral("totalAmount"), true);
    summaryColumn->addWidget(totals);

    // The pickup schedule.
    auto *schedule = whiteCard(content, QStringLiteral("pickupSchedule"));
    auto *scheduleColumn = new QVBoxLayout(schedule);
    scheduleColumn->setContentsMargins(16, 14, 16, 16);
    scheduleColumn->setSpacing(10);
    scheduleColumn->addWidget(styledText(QStringLiteral("Pickup Schedule"), 16, 800, colors.kTextColor(), schedule));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Entry i of dates_ and entry i of dateButtons_ belong together; redraw() walks both by the
    // same index.
    for (int i = 0; i < dates_.size(); ++i) {
        auto *choice = new DateChoice(schedule);
        choice->setObjectName(QStringLiteral("date-%1").arg(i));
        // The index is captured by value, as the loop variable is gone when the click comes. The
        // custom chip is not selected by the click itself: the selection moves only after a date
        // has been picked, so a cancelled picker leaves the earlier day in place.
        connect(choice, &QAbstractButton::clicked, this, [this, i] {
            if (dates_[i].isCustom)
                fireAndForget(pickCustomDate(QPointer<NewOrderReviewSave>(this)), QStringLiteral("Picking a pickup date"));
            else
                selectDate(i);
        });
        chips->addWidget(choice, 1);
        dateButtons_ << choice;
    }
    scheduleColumn->addLayout(chips);
    auto *slotLabel = new QLabel(QStringLiteral("Preferred Time Slot"), schedule);
    slotLabel->setProperty("laundryRole", QStringLiteral("fieldLabel"));
    scheduleColumn->addWidget(slotLabel);
    QStringList slotTexts;
    for (const QString &s : kPickupSlots) slotTexts << s;
    slot_ = new PhoneDropDown(slotTexts, schedule);
    slot_->setObjectName(QStringLiteral("timeSlot"));
    // The second slot is preselected, which gives timeSlot() a text even when the user never opens
    // the box.
    slot_->setCurrentIndex(1);
    slotLabel->setBuddy(slot_);
    scheduleColumn->addWidget(slot_);

    // The instructions.
    auto *instructions = whiteCard(content, QStringLiteral("specialInstructions"));
    auto *instructionsColumn = new QVBoxLayout(instructions);
    instructionsColumn->setContentsMargins(16, 14, 16, 16);
    instructionsColumn->addWidget(styledText(QStringLiteral("Special Instructions"), 16, 800, colors.kTextColor(), instructions));
    notes_ = new QPlainTextEdit(instructions);
    notes_->setObjectName(QStringLiteral("notes"));
    notes_->setPlaceholderText(
        QStringLiteral("E.g., No fabric softener for the whites, delicate handling for the silk blouse..."));
    // Tab moves on to the next control instead of writing a tab into the notes.
    notes_->setTabChangesFocus(true);
    // Room for four lines plus 30 pixels around them: a line spacing of 20 gives 110.
    notes_->setFixedHeight(QFontMetrics(notes_->font()).lineSpacing() * 4 + 30);
    instructionsColumn->addWidget(notes_);

    // The actions.
    auto *actions = new QVBoxLayout;
    actions->setSpacing(10);
    save_ = new PhoneButton(QStringLiteral("Save order"), PhoneButton::Kind::Filled, content);
    save_->setObjectName(QStringLiteral("saveOrder"));
    save_->setIcon(glyphIcon(kReceiptGlyph, colors.onPrimary()));
    save_->setStyleSheet(QStringLiteral("QPushButton:disabled { background-color: %1; color: white; }")
                             .arg(colors.appearance.highlightColor));
    back_ = new PhoneButton(QStringLiteral("Back to Items"), PhoneButton::Kind::Outlined, content);
    back_->setObjectName(QStringLiteral("backToItems"));
    back_->setIcon(glyphIcon(kBackGlyph, kMutedGrey));
    back_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: #F1EFEA; }").arg(kMutedGrey.name()));
    actions->addWidget(save_);
    actions->addWidget(back_);

    left->addWidget(schedule);
    left->addWidget(instructions);
    left->addLayout(actions);
    left->addStretch(1);
    // The summary is a direct entry of columns_, not part of the left column, so that
    // resizeEvent() can move it alone.
    columns_->addWidget(summary_, 0, Qt::AlignTop);
    columns_->addLayout(left);

    connect(save_, &QPushButton::clicked, this, &NewOrderReviewSave::saveOrder);
    connect(back_, &QPushButton::clicked, this, [this] {
        if (auto *navigator = PhoneNavigator::of(this)) navigator->pop();
    });
    // Needed before the first paint: until here the chips hold no data, and the save button does
    // not yet reflect an empty item list.
    redraw();
}

// The position of the summary doubles as the record of the current arrangement, so a resize that
// stays on the same side of the limit changes nothing. 600 is still narrow, 601 is wide.
void NewOrderReviewSave::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool wide = width() > 600;
    const int summaryAt = columns_->indexOf(summary_);
    // Wide: the schedule column on the left (7), the summary on the right (5).
    if (wide && summaryAt == 0) {
        // Taking the summary out moves the left column to index 0, so its stretch of 7 can be set
        // there only afterwards. With 600 pixels to share, the columns get about 350 and 250.
        columns_->removeWidget(summary_);
        columns_->addWidget(summary_, 5, Qt::AlignTop);
        columns_->setStretch(0, 7);
        columns_->setDirection(QBoxLayout::LeftToRight);
    } else if (!wide && summaryAt != 0) {
        // Back at index 0, the summary pushes the left column to index 1, where its stretch is
        // cleared; a leftover 7 would go on counting in the vertical direction.
        columns_->removeWidget(summary_);
        columns_->insertWidget(0, summary_, 0, Qt::AlignTop);
        columns_->setStretch(1, 0);
        columns_->setDirection(QBoxLayout::TopToBottom);
    }
}

QString NewOrderReviewSave::timeSlot() const { return slot_->currentText(); }

// One line for each label with text in the summary card, nested ones included. The icon glyphs of
// the item rows are label texts too and come along.
QString NewOrderReviewSave::summaryText() const {
    QStringList out;
    for (auto *label : summary_->findChildren<QLabel *>())
        if (!label->text().isEmpty()) out << label->text();
    return out.join(QLatin1Char('\n'));
}

// A date picked earlier stays in customDate_ and on the custom chip, though buildOrder() ignores
// it while another chip is selected.
void NewOrderReviewSave::selectDate(int index) {
    selected_ = index;
    redraw();
}

// A new selection, a picked date or the end of a failed save becomes visible only through this
// call. The cast holds because dateButtons_ is filled with DateChoice objects alone; that class
// has no Q_OBJECT, which rules out qobject_cast.
void NewOrderReviewSave::redraw() {
    const QString custom = customDate_ ? pickupLabel(*customDate_) : QString();
    for (int i = 0; i < dateButtons_.size(); ++i)
        static_cast<DateChoice *>(dateButtons_[i])->show(dates_[i], i == selected_, custom);
    save_->setEnabled(!saving_ && !items_.isEmpty());
}

// Runs up to the co_await within the click, while the screen is still alive. Afterwards it may be
// gone, hence the check before a member is touched; a cancelled picker ends there too and changes
// nothing.
QCoro::Task<void> NewOrderReviewSave::pickCustomDate(QPointer<NewOrderReviewSave> self) {
    const QDate today = self->today_;
    auto picking = PhonePickers::pickDate(self, today, today, today.addDays(365));
    const std::optional<QDate> picked = co_await picking;
    if (!self || !picked) co_return;
    self->customDate_ = *picked;
    // The custom chip is taken to be the last one. buildOrder() uses the picked date only if the
    // chip at this index has isCustom set.
    self->selected_ = int(self->dates_.size()) - 1;
    self->redraw();
}

Order NewOrderReviewSave::buildOrder(const QString &id) const {
    Order order;
    order.id = id;
    order.customer = customer_ ? *customer_ : Customer::guest();
    order.date = orderDateLabel(Clock::now());
    order.status = OrderStatus::Pending;
    double subtotal = 0;
    for (const OrderItem &item : items_) subtotal += item.price;
    // Tax is included: 20 at a rate of 0.1 is stored as 22, the same sum as in the Total row.
    order.amount = subtotal * (1 + taxRate());
    order.amountPaid = 0;
    order.items = items_;
    // The index of an ordinary chip is its distance from today in days: chip 0 means today, chip 2
    // the day after tomorrow. A change to pickupDateChips() has to keep that order.
    const bool custom = dates_.value(selected_).isCustom && customDate_;
    order.pickupDate = custom ? pickupLabel(*customDate_) : pickupLabel(today_.addDays(selected_));
    order.pickupTimeSlot = timeSlot();
    // Empty notes are not assigned at all; notes made of blanks alone are stored as typed.
    const QString notes = notes_->toPlainText();
    if (!notes.isEmpty()) order.notes = notes;
    const std::optional<QString> &branch = AppData::staffBranchId();
    // On the way through saveOrder() the main branch is used only without a cached user, because a
    // cached user without a branch is turned away there.
    order.branchId = branch ? *branch : kMainBranchId;
    order.createdBy = AppData::cacheUser();
    return order;
}

// saving_ turns away further clicks until a failure resets it. After a success it stays true, as
// the screen is about to be left.
void NewOrderReviewSave::saveOrder() {
    if (items_.isEmpty() || saving_) return;
    saving_ = true;
    save_->setBusy(true, QStringLiteral("Saving\u2026"));
    // A cached user without a branch may not save, since buildOrder() would book the order to the
    // main branch. saving_ is reset before redraw(), which derives the button's state from it.
    if (AppData::cacheUser() && !AppData::staffBranchId()) {
        saving_ = false;
        save_->setBusy(false);
        redraw();
        SnackBar::show(this, QStringLiteral("Sign in online to load your assigned branch."));
        return;
    }
    if (!pendingId_) pendingId_ = generateOrderId();
    // buildOrder() runs before the coroutine starts, so the order is a snapshot of the fields at
    // the click; edits made during the save do not reach it.
    fireAndForget(runSave(QPointer<NewOrderReviewSave>(this), buildOrder(*pendingId_)), QStringLiteral("Saving a phone order"));
}

// The order is taken by value and lives in the coroutine's frame; a reference to the temporary
// from saveOrder() would dangle after the first wait.
QCoro::Task<void> NewOrderReviewSave::runSave(QPointer<NewOrderReviewSave> self, Order order) {
    std::optional<Order> saved;
    // An exception and an empty result count as the same failure and share the branch below.
    try {
        auto storing = storeNewOrder(order);
        saved = co_await storing;
    } catch (...) {
        saved.reset();
    }
    // pendingId_ is left set here, so the next click builds its order with the same identifier.
    // The message needs a living screen; without one the failure ends silently.
    if (!saved) {
        if (!self) co_return;
        self->saving_ = false;
        self->save_->setBusy(false);
        self->redraw();
        SnackBar::show(self, QStringLiteral("Could not save this order. Please try again."));
        co_return;
    }
    // The order is stored by now, so its receipt is handled even if the screen was closed in the
    // meantime. Only the steps after the next check need the screen.
    Receipts::printIfAutomatic(*saved);
    if (!self) co_return;
    self->pendingId_.reset();
    PhonePlatform::instance().lightHaptic();
    if (auto *navigator = PhoneNavigator::of(self)) navigator->go(RouteRequests::home());
}

} // namespace corvela
