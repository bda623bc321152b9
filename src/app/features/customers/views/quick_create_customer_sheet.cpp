/*
 * Asks for a name and an optional phone number and hands back a customer, either one already
 * stored under that phone or a newly saved one. open runs the sheet and returns what close put in
 * the shared result; Skip and Cancel leave that result untouched. onSubmit checks the fields,
 * looks for a known phone and otherwise starts create, a coroutine that draws an identifier, adds
 * the customer and waits for the write. The busy flag allows one submission at a time and is
 * cleared only when a save fails, so the user can try again.
 */
#include "features/customers/views/quick_create_customer_sheet.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/formatters/formatters.h"
#include "core/formatters/typed_input.h"
#include "features/customers/data/customer_search.h"
#include "features/customers/views/sheet_parts.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/new_order_draft.h"
#include "phone_widgets/phone_alert_dialog.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/phone_text_field.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela {

namespace {

using namespace flowGlyphs;
constexpr char16_t kShieldGlyph = 0xE8E8;

} // namespace

QuickCreateCustomerSheet::QuickCreateCustomerSheet(QWidget *place, const QString &query) : BottomSheet(place, 0.70) {
    setObjectName(QStringLiteral("quickCreateCustomerSheet"));
    const LaundryColors colors = MainAppColors::of(place);
    // The caller's search text is split into a name part and a phone part, which prefill the two
    // fields below.
    const QuickCustomerStart start = splitQuickCustomerQuery(query);

    auto *scroll = new QScrollArea(sheet());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *body = new QWidget(scroll);
    // Only the body itself: a rule without a selector would also clear the filled
    // button's colour below.
    body->setObjectName(QStringLiteral("quickCreateBody"));
    body->setStyleSheet(QStringLiteral("#quickCreateBody { background: transparent; }"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    scroll->setWidget(body);
    contentLayout()->addWidget(scroll, 1);

    column->addWidget(sheetTitle(QStringLiteral("New Customer"), body));
    column->addWidget(sheetLine(QStringLiteral("Add a name to continue. A phone number is optional."), body));

    name_ = new PhoneTextField(QStringLiteral("Customer Name"), body, QStringLiteral("Enter full name"));
    name_->edit()->setObjectName(QStringLiteral("quick-customer-name"));
    name_->edit()->addAction(glyphIcon(kPerson, kMutedGrey), QLineEdit::LeadingPosition);
    name_->edit()->setText(start.name);
    column->addWidget(name_);

    phone_ = new PhoneTextField(QStringLiteral("Phone Number (optional)"), body, QStringLiteral("e.g. 024 123 4567"));
    phone_->edit()->setObjectName(QStringLiteral("quick-customer-phone"));
    phone_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phone_->edit()->addAction(glyphIcon(kPhone, kMutedGrey), QLineEdit::LeadingPosition);
    phone_->edit()->setText(start.phone);
    column->addWidget(phone_);

    column->addWidget(captionDivider(QStringLiteral("VERIFY DETAILS"), body));

    failure_ = new QLabel(body);
    failure_->setObjectName(QStringLiteral("quickCreateFailure"));
    failure_->setWordWrap(true);
    failure_->setFont(phoneFont(13, 600));
    failure_->setStyleSheet(QStringLiteral("color: %1;").arg(PhoneAlertDialog::kDestructive.name()));
    failure_->hide();
    column->addWidget(failure_);

    submit_ = new PhoneButton(QStringLiteral("Create & Continue  ") + glyph(kForward), PhoneButton::Kind::Filled, body);
    submit_->setObjectName(QStringLiteral("quickCreateSubmit"));
    submit_->setStyleSheet(QStringLiteral("QPushButton:disabled { background-color: %1; color: white; }")
                               .arg(colors.appearance.highlightColor));
    column->addWidget(submit_);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *skip = new PhoneButton(QStringLiteral("Skip"), PhoneButton::Kind::Text, body);
    skip->setObjectName(QStringLiteral("quickCreateSkip"));
    auto *cancel = new PhoneButton(QStringLiteral("Cancel"), PhoneButton::Kind::Outlined, body);
    cancel->setObjectName(QStringLiteral("quickCreateCancel"));
    row->addWidget(skip, 1);
    row->addWidget(cancel, 1);
    column->addLayout(row);

    auto *footer = new QLabel(glyph(kShieldGlyph), body);
    footer->setFont(phoneIconFont(18));
    footer->setStyleSheet(QStringLiteral("color: %1;").arg(colors.primary().name()));
    auto *footerText = new QLabel(QStringLiteral("Profile will be securely stored in Corvela Cloud"), body);
    footerText->setObjectName(QStringLiteral("quickCreateFooter"));
    footerText->setFont(phoneFont(12, 500));
    footerText->setWordWrap(true);
    footerText->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    auto *band = new QWidget(body);
    band->setObjectName(QStringLiteral("quickCreateFooterBand"));
    // The id selector keeps the tint on the band and off the labels inside it. HexArgb is needed
    // because the default colour name drops the alpha, which would paint the band in the solid
    // primary colour.
    band->setStyleSheet(QStringLiteral("#quickCreateFooterBand { background: %1; border-radius: 12px; }")
                            .arg(withAlpha(colors.primary(), 0.06).name(QColor::HexArgb)));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(12, 10, 12, 10);
    bandRow->addWidget(footer);
    bandRow->addWidget(footerText, 1);
    column->addWidget(band);

    connect(submit_, &QPushButton::clicked, this, &QuickCreateCustomerSheet::onSubmit);
    connect(skip, &QPushButton::clicked, this, [this] { answer(QVariant()); });
    connect(cancel, &QPushButton::clicked, this, [this] { answer(QVariant()); });
    // Enter in the name field moves on to the phone field, and Enter there submits, so the form
    // can be completed from the keyboard.
    connect(name_->edit(), &QLineEdit::returnPressed, phone_->edit(), [this] { phone_->edit()->setFocus(); });
    connect(phone_->edit(), &QLineEdit::returnPressed, this, &QuickCreateCustomerSheet::onSubmit);
}

QCoro::Task<std::optional<Customer>> QuickCreateCustomerSheet::open(QWidget *place, QString query) {
    auto *sheet = new QuickCreateCustomerSheet(place, query);
    // The shared pointer is copied before the sheet runs, so the result can still be read after
    // the wait even if the sheet no longer exists.
    const std::shared_ptr<std::optional<Customer>> result = sheet->result_;
    auto running = sheet->run();
    if (sheet) sheet->name_->edit()->setFocus();
    co_await running;
    co_return *result;
}

// The label keeps its old text when hidden, so visibility decides whether there is a failure to
// report. It is also empty while the sheet itself is not on screen.
QString QuickCreateCustomerSheet::failureText() const { return failure_->isVisible() ? failure_->text() : QString(); }

void QuickCreateCustomerSheet::setBusy(bool busy) {
    busy_ = busy;
    submit_->setBusy(busy, QStringLiteral("Saving\u2026"));
}

// The result is written before answer, because open reads it as soon as the run ends.
void QuickCreateCustomerSheet::close(const Customer &customer) {
    *result_ = customer;
    answer(QVariant(true));
}

void QuickCreateCustomerSheet::onSubmit() {
    // Enter in the phone field calls this directly, whatever state the button is in, so the flag
    // is what stops a second save during the first.
    if (busy_) return;
    const QString name = name_->text().trimmed();
    const QString phone = phone_->text().trimmed();
    // Both fields are checked before returning, so two mistakes show together, and a valid value
    // clears its earlier error. A name of only spaces is trimmed to nothing and counts as missing.
    name_->setError(name.isEmpty()        ? std::optional<QString>(QStringLiteral("Name is required"))
                    : nameTooLong(name) ? std::optional<QString>(nameTooLongHint())
                                        : std::nullopt);
    phone_->setError(validOptionalPhone(phone)
                         ? std::nullopt
                         : std::optional<QString>(QStringLiteral("Enter a valid phone number or leave it empty")));
    if (name_->error() || phone_->error()) return;
    failure_->hide();
    setBusy(true);
    if (!phone.isEmpty()) {
        // A phone that is already stored returns that customer as it is. The name just typed is
        // dropped and nothing is written, which avoids a second customer with the same number.
        if (std::optional<Customer> known = AppData::customers().byPhone(phone)) {
            close(*known);
            return;
        }
    }
    Customer customer;
    customer.name = name;
    customer.phone = phone;
    fireAndForget(create(QPointer<QuickCreateCustomerSheet>(this), customer), QStringLiteral("Creating a customer"));
}

// Runs detached from the sheet, so self must be checked after each wait before it is used. The
// first use needs no check, because a QCoro task runs at once up to its first suspension, while
// onSubmit is still on the stack.
QCoro::Task<void> QuickCreateCustomerSheet::create(QPointer<QuickCreateCustomerSheet> self, Customer customer) {
    // Remembered so that a save begun on one generation of the app's data does not carry on into
    // another. Once the generation has moved on, the coroutine ends without touching the sheet or
    // the repository.
    const AppData::Generation started = AppData::generation();
    bool failed = false;
    try {
        // If the first try draws an identifier and then fails to save, the second try skips this
        // block and adds the customer under that same identifier, so a retry can't create a
        // duplicate.
        if (!self->pendingId_) {
            // Kept for a second try, so that it saves the same customer.
            auto drawing = AppData::customers().newCustomerId();
            const QString id = co_await drawing;
            // A sheet that was closed while the identifier was being drawn stops here, before
            // anything has been added.
            if (!self || self->finished() || !AppData::isCurrent(started)) co_return;
            self->pendingId_ = id;
        }
        customer.id = *self->pendingId_;
        AppData::customers().add(customer);
        // add returns nothing to wait on, so the flush is what waits for the write and brings out
        // its failure.
        auto flushed = AppData::flush();
        co_await flushed;
    } catch (...) {
        // Only a flag is set here, so that success and failure both pass the check below before
        // the sheet is touched.
        failed = true;
    }
    if (!self || self->finished() || !AppData::isCurrent(started)) co_return;
    // The flush throws the first failed write of any repository: the customer may be
    // stored all the same, and the reloaded list says so.
    if (failed) {
        // An empty identifier means that drawing it failed and nothing was added, so there is
        // nothing to look up.
        const std::optional<Customer> stored =
            customer.id.isEmpty() ? std::nullopt : AppData::customers().byId(customer.id);
        if (stored) {
            self->close(*stored);
            co_return;
        }
        // Clearing the flag lets the user submit again. The typed fields and the drawn identifier
        // stay as they are for that next try.
        self->setBusy(false);
        self->failure_->setText(QStringLiteral("Could not save this customer. Please try again."));
        self->failure_->show();
        co_return;
    }
    self->close(customer);
}

} // namespace corvela
