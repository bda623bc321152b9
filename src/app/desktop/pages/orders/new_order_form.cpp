/*
 * Builds the one-screen order form and turns what the user enters into a stored order. The widgets
 * write their changes into one shared draft, and the summary is worked out from that draft, not
 * from the widgets. Item rows and draft lines are two parallel lists, so adding or removing has to
 * touch both at the same index. Saving commits half-typed numbers, validates, fixes the
 * identifiers and hands the order to a coroutine that can outlive the form. A failed save leaves
 * the draft and the identifiers in place for another try.
 */
#include "desktop/pages/orders/new_order_form.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/data_change.h"
#include "core/formatters/formatters.h"
#include "desktop/controls/auto_suggest_box.h"
#include "desktop/controls/busy_button.h"
#include "desktop/controls/date_picker.h"
#include "desktop/controls/desktop_page.h"
#include "desktop/controls/field.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/info_bar.h"
#include "desktop/controls/number_box.h"
#include "desktop/controls/panel.h"
#include "desktop/controls/toggle_switch.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/orders/item_heads.h"
#include "desktop/pages/orders/item_line_row.h"
#include "desktop/pages/orders/quantity_box.h"
#include "desktop/shell/elided_label.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/new_order_save.h"
#include "features/receipts/receipts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {

const QString kSaveFailed = QStringLiteral("Could not save this order. Please try again.");

// Held inside a function so that it is constructed on first use. The reference lets
// setClockForTesting() replace it; while it is empty, now() falls back to the system clock.
std::function<QDateTime()> &clock() {
    static std::function<QDateTime()> now;
    return now;
}

// The keypad flag is masked out before the comparison and the rest must be exactly Ctrl, so
// Ctrl+Shift+S is not a save.
bool isSave(const QKeyEvent *e) {
    return e->key() == Qt::Key_S && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}
// Escape counts only without modifiers, so Shift+Escape is left for others to handle.
bool isCancel(const QKeyEvent *e) {
    return e->key() == Qt::Key_Escape && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A summary line: label at the left, value at the right.
QWidget *summaryRow(QLabel *label, QLabel *value, bool strong, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    const QFont font = strong ? desktopFont(16, 700) : desktopFont(14, 500);
    label->setFont(font);
    value->setFont(font);
    if (!strong) label->setProperty("role", QStringLiteral("secondary"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The value takes the rest of the row, so a long customer name is cut at once to the
    // width it will keep.
    layout->addWidget(label);
    layout->addWidget(value, 1);
    return row;
}

} // namespace

QVBoxLayout *NewOrderForm::column(QWidget *content, int spacing) {
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void NewOrderForm::setClockForTesting(std::function<QDateTime()> now) { clock() = std::move(now); }

// The clock is asked again on each call: the form reads it while it is being built, and once more
// for the time passed to toOrder() at saving.
QDateTime NewOrderForm::now() { return clock() ? clock()() : QDateTime::currentDateTime(); }

// The panels are built first, because the calls at the end of the constructor write to their
// widgets. refreshSummary() in particular uses the summary labels without a null check, so it
// cannot run before buildSummaryPanel().
NewOrderForm::NewOrderForm(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("new-order-form"));
    const QDateTime opened = now();
    // Set before the pickup panel is built, since the date box takes its first value from the
    // draft. A form opened on 10 March at 15:00 proposes 12 March.
    draft_.pickupDate = opened.addSecs(48 * 3600).date();

    saveCommand_ = new QAction(glyphIcon(glyphs::kCheckCircle, kTextPrimary, 16, 4), QStringLiteral("Save order"), this);
    saveCommand_->setToolTip(QStringLiteral("Ctrl+S"));
    connect(saveCommand_, &QAction::triggered, this, &NewOrderForm::save);
    cancelCommand_ = new QAction(glyphIcon(glyphs::kClose, kTextPrimary, 16, 4), QStringLiteral("Cancel"), this);
    cancelCommand_->setToolTip(QStringLiteral("Esc"));
    connect(cancelCommand_, &QAction::triggered, this, &NewOrderForm::cancel);

    auto *body = new QWidget;
    auto *columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(20);

    auto *scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *left = new ShadowSurface;
    left->setObjectName(QStringLiteral("new-order-left"));
    auto *leftLayout = new QVBoxLayout(left);
    // Room for the cards' shadows inside the scrolled area.
    leftLayout->setContentsMargins(4, 4, 8, 12);
    leftLayout->setSpacing(16);
    warning_ = new InfoBar(InfoBarSeverity::Warning, QStringLiteral("Check the order"), QString(), left);
    warning_->setObjectName(QStringLiteral("order-warning"));
    warning_->hide();
    // Closing the bar goes through setError(), so errorText() is cleared along with the bar and
    // does not keep a message that is no longer on screen.
    connect(warning_, &InfoBar::closeRequested, this, [this] { setError(std::nullopt); });
    leftLayout->addWidget(warning_);
    leftLayout->addWidget(buildCustomerPanel());
    leftLayout->addWidget(buildItemsPanel());
    leftLayout->addWidget(buildPickupPanel());
    leftLayout->addStretch(1);
    scroll->setWidget(left);
    scroll->viewport()->setAutoFillBackground(false);
    left->setAutoFillBackground(false);
    columns->addWidget(scroll, 1);

    auto *right = new QWidget(body);
    right->setFixedWidth(320);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 4, 0, 0);
    rightLayout->addWidget(buildSummaryPanel());
    rightLayout->addStretch(1);
    columns->addWidget(right, 0);

    page_ = new DesktopPage(QStringLiteral("New order"), QStringLiteral("Ctrl+S to save \u00B7 Esc to cancel"),
                            {saveCommand_, cancelCommand_}, body, nullptr, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page_);

    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    // Suggestions are customers: a burst of order changes leaves them (and the open
    // completer) alone.
    connect(AppData::notifier(), &AppDataNotifier::changed, this, [this](const DataChange &change) {
        // The chosen customer given the server's identifier stays chosen under it.
        if (draft_.chosen) change.followRenamedCustomer(draft_.chosen->id);
        // Runs after the rename above, so the suggestions are rebuilt with the chosen customer
        // already under its new identifier.
        if (change.anyCustomers() || change.other) refreshSuggestions();
    });

    showCustomerState();
    refreshSuggestions();
    refreshSummary();
    relinkTabOrder();
    setFocusProxy(search_);
}

// Stops the two things that could still work for the search: the typing pause that has not run
// out, and requests already sent by the client. A running save is left alone, as it holds only a
// guarded pointer to the form.
NewOrderForm::~NewOrderForm() {
    searchTimer_->stop();
    if (searchClient_) searchClient_->cancelAll();
}

// ---- items ----

QWidget *NewOrderForm::buildItemsPanel() {
    auto *content = new QWidget;
    QVBoxLayout *v = column(content, 10);
    heads_ = new ItemHeads(content);
    v->addWidget(heads_);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(12);
    v->addLayout(rowsLayout_);
    // Rows are made from the draft's lines in order, which sets up the rule the rest of the item
    // code relies on: rows_[i] shows draft_.items[i]. The summary is not refreshed here because
    // its labels do not exist yet.
    for (const ItemDraft &line : draft_.items) appendRow(line);
    renumberRows();

    addItem_ = new QPushButton(glyphIcon(glyphs::kAdd, kTextPrimary, 16, 4), QStringLiteral("Add item"));
    addItem_->setObjectName(QStringLiteral("add-item"));
    addItem_->setProperty("role", QStringLiteral("subtle"));
    addItem_->setAutoDefault(true);
    connect(addItem_, &QPushButton::clicked, this, &NewOrderForm::addLine);
    itemsContent_ = content;
    content->installEventFilter(this);
    return new Panel(QStringLiteral("Items"), content, addItem_);
}

// Adds only the widget; the caller must already have put the matching line at the same index of
// the draft. The handlers capture the row and look up its index when a signal arrives, since
// removals shift positions. After the first of three rows is removed, the old third row writes to
// items[1].
ItemLineRow *NewOrderForm::appendRow(const ItemDraft &draft) {
    auto *row = new ItemLineRow(draft);
    row->setNarrow(narrow_);
    rowsLayout_->addWidget(row);
    rows_ << row;
    connect(row, &ItemLineRow::nameEdited, this, [this, row](const QString &text) {
        const qsizetype at = rows_.indexOf(row);
        // A removed row lives on until deleteLater() takes effect. A late signal from it finds no
        // index and must not touch the draft.
        if (at < 0) return;
        draft_.items[at].name = text;
        refreshSummary();
    });
    connect(row, &ItemLineRow::serviceToggled, this, [this, row](ServiceType service) {
        const qsizetype at = rows_.indexOf(row);
        if (at < 0) return;
        // The draft decides what a click on a service leads to, and the row is then told to show
        // the result, so the two cannot drift apart.
        draft_.items[at].toggle(service);
        row->showServices(draft_.items[at].services);
    });
    connect(row, &ItemLineRow::quantityChanged, this, [this, row](int quantity) {
        const qsizetype at = rows_.indexOf(row);
        // The value is clamped again on its way into the draft, so the draft's limits hold
        // whatever the box reports.
        if (at >= 0) draft_.items[at].quantity = ItemDraft::clampQuantity(quantity);
    });
    connect(row, &ItemLineRow::priceChanged, this, [this, row](std::optional<double> price) {
        const qsizetype at = rows_.indexOf(row);
        if (at < 0) return;
        draft_.items[at].price = price;
        refreshSummary();
    });
    connect(row, &ItemLineRow::removeRequested, this, [this, row] { removeLine(row); });
    return row;
}

// The draft line comes first, because appendRow() expects it to be there. Renumbering and
// relinking follow, as the new row changes which rows can be removed and where Tab goes. The
// delayed focus call is bound to the row, so it is dropped if the row is destroyed before it runs.
void NewOrderForm::addLine() {
    draft_.items << ItemDraft{};
    ItemLineRow *row = appendRow(draft_.items.last());
    renumberRows();
    relinkTabOrder();
    refreshSummary();
    // After the layout has placed the new row.
    QTimer::singleShot(0, row, [row] { row->nameBox()->setFocus(Qt::TabFocusReason); });
}

void NewOrderForm::removeLine(ItemLineRow *row) {
    const qsizetype at = rows_.indexOf(row);
    // The last remaining row cannot be removed, so the form keeps at least one item line. This
    // also makes the index used for the focus below valid.
    if (at < 0 || rows_.size() <= 1) return;
    // Read before the row is hidden, because hiding a widget that holds the focus moves the focus
    // elsewhere.
    const bool hadFocus = row->isAncestorOf(QApplication::focusWidget());
    // Both lists lose the same index together; the handlers in appendRow() would otherwise write
    // to the wrong line.
    rows_.removeAt(at);
    draft_.items.removeAt(at);
    rowsLayout_->removeWidget(row);
    row->hide();
    // Out of the form at once, so that nothing finds its controls by name meanwhile.
    row->setParent(nullptr);
    // Deletion is deferred because this call comes from a signal of the row itself, which must
    // still exist when the signal returns.
    row->deleteLater();
    renumberRows();
    relinkTabOrder();
    refreshSummary();
    // The focus goes to the row that moved into the gap, or to the new last row. Removing index 2
    // of three rows leaves two, and min(2, 1) picks index 1.
    if (hadFocus) rows_.at(std::min<qsizetype>(at, rows_.size() - 1))->nameBox()->setFocus(Qt::TabFocusReason);
}

// Has to run after each change to the number of rows. It also switches the remove control: off for
// a single row, on for all rows as soon as there are two.
void NewOrderForm::renumberRows() {
    for (int i = 0; i < rows_.size(); ++i) {
        rows_[i]->setPosition(i);
        rows_[i]->setRemovable(rows_.size() > 1);
    }
}

// Links the whole form again from one list, because an added or removed row breaks the chain
// between its neighbours. The add button stands before the rows, and the rows before the pickup
// fields.
void NewOrderForm::relinkTabOrder() {
    QList<QWidget *> chain;
    chain << newSwitch_ << newName_ << newPhone_ << changeButton_ << search_ << addAsNew_ << addItem_;
    for (ItemLineRow *row : rows_) chain << row->tabChain();
    chain << pickupDate_ << timeSlot_ << notes_ << paidNow_ << saveButton_;
    QWidget *previous = nullptr;
    for (QWidget *w : chain) {
        // Entries whose widget does not exist are skipped, and previous stays where it was, so the
        // widgets on either side are linked directly.
        if (!w) continue;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

// ---- pickup ----

QWidget *NewOrderForm::buildPickupPanel() {
    auto *content = new QWidget;
    QVBoxLayout *v = column(content, 14);
    auto *line = new QHBoxLayout;
    line->setSpacing(16);
    const QDateTime opened = now();
    pickupDate_ = new DatePicker(draft_.pickupDate);
    pickupDate_->setObjectName(QStringLiteral("pickup-date"));
    // Allows yesterday up to 365 days ahead, counted from the moment of building. The range does
    // not move if the form stays open past midnight.
    pickupDate_->setDateRange(opened.addDays(-1).date(), opened.addDays(365).date());
    pickupDate_->installEventFilter(this);
    connect(pickupDate_, &QDateEdit::dateChanged, this, [this](QDate date) { draft_.pickupDate = date; });
    timeSlot_ = new QComboBox;
    timeSlot_->setObjectName(QStringLiteral("pickup-slot"));
    for (const QString &slot : kPickupSlots) timeSlot_->addItem(slot);
    timeSlot_->setCurrentIndex(1);
    connect(timeSlot_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo box reports -1 when nothing is selected. The draft then keeps its last slot
        // instead of reading outside the list.
        if (index >= 0 && index < static_cast<int>(kPickupSlots.size())) draft_.timeSlot = kPickupSlots[index];
    });
    line->addWidget(new Field(QStringLiteral("Date"), pickupDate_), 1);
    line->addWidget(new Field(QStringLiteral("Time"), timeSlot_), 1);
    v->addLayout(line);
    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("notes"));
    notes_->setPlaceholderText(QStringLiteral("e.g. Gentle cycle, no starch"));
    // Tab leaves the notes for the next field instead of inserting a tab character, which keeps
    // the chain from relinkTabOrder() usable by keyboard.
    notes_->setTabChangesFocus(true);
    const int lineHeight = QFontMetrics(notes_->font()).lineSpacing();
    // Three text lines plus 22 pixels: with a line spacing of 18 the box is 76 high, and it
    // follows the font.
    notes_->setFixedHeight(lineHeight * 3 + 22);
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] { draft_.notes = notes_->toPlainText(); });
    v->addWidget(new Field(QStringLiteral("Notes for the team"), notes_));
    return new Panel(QStringLiteral("Pickup"), content);
}

// ---- summary ----

QWidget *NewOrderForm::buildSummaryPanel() {
    auto *content = new QWidget;
    QVBoxLayout *v = column(content, 4);
    summaryCustomer_ = new ElidedLabel;
    summaryCustomer_->setObjectName(QStringLiteral("summary-customer"));
    summaryItems_ = new QLabel;
    summaryItems_->setObjectName(QStringLiteral("summary-items"));
    summarySubtotal_ = new QLabel;
    summarySubtotal_->setObjectName(QStringLiteral("summary-subtotal"));
    summaryTaxLabel_ = new QLabel;
    summaryTax_ = new QLabel;
    summaryTax_->setObjectName(QStringLiteral("summary-tax"));
    summaryTotal_ = new QLabel;
    summaryTotal_->setObjectName(QStringLiteral("summary-total"));
    summaryCustomer_->setWordWrap(false);
    v->addWidget(summaryRow(new QLabel(QStringLiteral("Customer")), summaryCustomer_, false, content));
    v->addWidget(summaryRow(new QLabel(QStringLiteral("Items")), summaryItems_, false, content));
    auto *divider = new QFrame(content);
    divider->setProperty("role", QStringLiteral("divider"));
    divider->setFixedHeight(1);
    v->addSpacing(6);
    v->addWidget(divider);
    v->addSpacing(6);
    v->addWidget(summaryRow(new QLabel(QStringLiteral("Subtotal")), summarySubtotal_, false, content));
    // The tax row is kept as a whole because refreshSummary() shows or hides label and value
    // together.
    taxRow_ = summaryRow(summaryTaxLabel_, summaryTax_, false, content);
    v->addWidget(taxRow_);
    v->addWidget(summaryRow(new QLabel(QStringLiteral("Total")), summaryTotal_, true, content));
    v->addSpacing(12);

    paidNow_ = new NumberBox(nullptr, 2);
    paidNow_->setObjectName(QStringLiteral("paid-now"));
    paidNow_->setMinimum(0.0);
    paidNow_->setPlaceholderText(toFixedHalfAway(0, 2));
    paidNow_->setClearButtonEnabled(true);
    paidNow_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(paidNow_, &NumberBox::valueChanged, this, [this](std::optional<double> value) {
        draft_.paidNow = value;
        refreshSummary();
    });
    // Follows the typing, so the balance changes with each readable keystroke. Text that cannot be
    // read leaves the last amount in the draft. The limits passed here must match those of the box
    // and of commitNumberBoxes(), or the three would judge the same text differently.
    connect(paidNow_, &QLineEdit::textEdited, this, [this](const QString &text) {
        const NumberBox::Reading r = NumberBox::read(text, 2, 0.0, std::nullopt);
        if (!r.readable) return;
        draft_.paidNow = r.value;
        refreshSummary();
    });
    auto *paidField = new Field(QStringLiteral("Paid now (optional)"), paidNow_,
                                QStringLiteral("Leave empty if the customer pays at pickup."));
    // The help label belongs to the field and is found by its object name. refreshSummary() writes
    // the balance into it, so the field has to be created with a help text.
    paidHelp_ = paidField->findChild<QLabel *>(QStringLiteral("help"));
    v->addWidget(paidField);
    v->addSpacing(8);

    saveButton_ = new BusyButton(QStringLiteral("Save order"));
    saveButton_->setObjectName(QStringLiteral("save-order"));
    saveButton_->setProperty("role", QStringLiteral("filled"));
    saveButton_->setAutoDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, &NewOrderForm::save);
    v->addWidget(saveButton_);
    return new Panel(QStringLiteral("Summary"), content);
}

// Without application data or a current shop the rate is 0, which hides the tax row and leaves the
// form usable.
double NewOrderForm::taxRate() const {
    if (!AppData::initialised()) return 0;
    const std::optional<ShopProfile> &shop = appdata::currentShop();
    return shop ? shop->taxRate : 0;
}

// Recomputes the whole summary from the draft, so callers update the draft first and then call
// this. The rate is read afresh each time, and save() reads it again for the order itself.
void NewOrderForm::refreshSummary() {
    const double rate = taxRate();
    const QString name = draft_.customerName();
    summaryCustomer_->setFullText(name.isEmpty() ? QStringLiteral("\u2014") : name);
    summaryItems_->setText(QString::number(draft_.filledCount()));
    const double subtotal = draft_.subtotal();
    const double total = draft_.total(rate);
    summarySubtotal_->setText(formatAmount(subtotal));
    taxRow_->setVisible(rate > 0);
    summaryTaxLabel_->setText(taxLabel(rate));
    summaryTax_->setText(formatAmount(subtotal * rate));
    summaryTotal_->setText(formatAmount(total));
    const double paid = draft_.paidNow.value_or(0);
    // The balance never shows below zero: with a total of 43.20, paying 20 shows 23.20, while 50
    // shows 0 and not -6.80.
    paidHelp_->setText(paid > 0 ? QStringLiteral("Balance after this: %1").arg(formatAmount(std::max(0.0, total - paid)))
                                : QStringLiteral("Leave empty if the customer pays at pickup."));
}

// ---- keys, errors, save ----

bool NewOrderForm::event(QEvent *e) {
    // Claim the two keys before any shortcut of the page or the shell sees them.
    if (e->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (isSave(key) || isCancel(key)) {
            // Accepting the override makes Qt deliver the key as an ordinary key press instead of
            // a shortcut. It then reaches keyPressEvent() below, unless the focused widget uses it
            // first.
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

bool NewOrderForm::eventFilter(QObject *watched, QEvent *e) {
    if (watched == itemsContent_ && e->type() == QEvent::Resize) {
        const bool narrow = ItemLineRow::narrowAt(itemsContent_->width());
        // Resize events come in bursts while a window is dragged, so heads and rows are switched
        // only when the width crosses the limit. appendRow() uses the stored flag for rows added
        // later.
        if (narrow != narrow_) {
            narrow_ = narrow;
            heads_->setNarrow(narrow);
            for (ItemLineRow *row : rows_) row->setNarrow(narrow);
        }
    }
    // The date box is one Tab stop, as every other box: arrows move between its parts.
    if (watched == pickupDate_ && e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        const bool plain = (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Shift+Tab may arrive as Backtab or as Tab with Shift held; both go backwards. Tab
            // with Ctrl or Alt is not plain and passes on untouched.
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void NewOrderForm::keyPressEvent(QKeyEvent *e) {
    if (isSave(e)) {
        e->accept();
        save();
    } else if (isCancel(e)) {
        e->accept();
        cancel();
    } else {
        QWidget::keyPressEvent(e);
    }
}

// Keeps the stored text and the bar in step. An empty optional hides the bar; its old text stays
// in the hidden widget but is no longer reported.
void NewOrderForm::setError(std::optional<QString> text) {
    error_ = std::move(text);
    if (error_) warning_->set(InfoBarSeverity::Warning, QStringLiteral("Check the order"), *error_);
    warning_->setVisible(error_.has_value());
}

// The flag is what save() and cancel() check; the busy button and disabled command only show it.
// The cancel command stays enabled, but does nothing while the flag is set.
void NewOrderForm::setSaving(bool saving) {
    saving_ = saving;
    saveButton_->setBusy(saving);
    saveCommand_->setEnabled(!saving);
}

// Ctrl+S can start a save with the caret still in a number box, so the typed text is read here
// first. If the paid amount cannot be read, the box goes back to its last value.
void NewOrderForm::commitNumberBoxes() {
    for (ItemLineRow *row : rows_) row->commitPrice();
    const NumberBox::Reading r = NumberBox::read(paidNow_->text(), 2, 0.0, std::nullopt);
    paidNow_->setValue(r.readable ? r.value : paidNow_->value());
}

void NewOrderForm::cancel() {
    // A running save cannot be called back, so the form must not report that it was given up while
    // the order may still be stored.
    if (saving_) return;
    searchTimer_->stop();
    emit cancelled();
}

void NewOrderForm::save() {
    if (saving_) return;
    // Must come before the validation, which looks at the draft and not at the boxes.
    commitNumberBoxes();
    const SessionFacts session{AppData::cacheUser(), AppData::staffBranchId()};
    const double rate = taxRate();
    if (std::optional<QString> message = draft_.validate(rate, session)) {
        setError(message);
        return;
    }
    // Set before the coroutine starts, so a second Ctrl+S or click returns at the top of this
    // method.
    setSaving(true);
    setError(std::nullopt);

    Customer customer;
    bool drawCustomerId = false;
    if (draft_.newCustomer) {
        const QString phone = draft_.newPhone.trimmed();
        // A new customer whose phone number is already known becomes the existing customer, and
        // the name typed here is not used. An empty phone is not looked up, so it cannot match
        // anyone.
        std::optional<Customer> known = phone.isEmpty() ? std::nullopt : AppData::customers().byPhone(phone);
        if (known) {
            customer = *known;
        } else {
            // Drawn as the save runs, unless an earlier try drew it.
            customer.id = pendingCustomerId_.value_or(QString());
            drawCustomerId = !pendingCustomerId_;
            customer.name = draft_.newName.trimmed();
            customer.phone = phone;
        }
    } else {
        // Needs a chosen customer, and counts on validate() having returned a message if there was
        // none.
        customer = *draft_.chosen;
    }
    // Drawn once per order and kept until the order is stored, so a second try sends the same
    // identifier as the first.
    if (!pendingOrderId_) pendingOrderId_ = generateOrderId();
    Order order = draft_.toOrder(*pendingOrderId_, customer, rate, now(), session);
    fireAndForget(runSave(QPointer<NewOrderForm>(this), std::move(order), draft_.paidNowRounded(), drawCustomerId),
                  QStringLiteral("Saving a new order"));
}

// Static, with its own copy of the order, so the save runs to its end even if the form is
// destroyed. The guarded pointer must be checked again after each co_await, as the form can go
// away during any of them.
QCoro::Task<void> NewOrderForm::runSave(QPointer<NewOrderForm> form, Order order, double paid, bool drawCustomerId) {
    std::optional<Order> saved;
    try {
        if (drawCustomerId) {
            auto drawing = AppData::customers().newCustomerId();
            const QString id = co_await drawing;
            // Remembered before the order is written. If that write fails, the next save() finds
            // the identifier and does not draw a second one for the same customer.
            if (form) form->pendingCustomerId_ = id;
            Customer customer = *order.customer;
            customer.id = id;
            order.customer = std::move(customer);
        }
        auto saving = saveNewOrder(order, paid);
        saved = co_await saving;
    } catch (...) {
        // An exception and an empty result are treated alike: both lead to the failure branch
        // below.
        saved.reset();
    }
    if (!saved) {
        if (form) {
            // Unlocks the form for another try. The pending identifiers are deliberately not
            // cleared on this path.
            form->setSaving(false);
            form->setError(kSaveFailed);
        }
        co_return;
    }
    // Comes before the check of the form, because the order is stored and its receipt is due
    // whether or not the form is still open.
    Receipts::printIfAutomatic(*saved);
    if (!form) co_return;
    form->pendingOrderId_.reset();
    form->pendingCustomerId_.reset();
    // The form stays busy: it has done its work, and the host closes it.
    emit form->saved(*saved);
}

} // namespace corvela::desk
