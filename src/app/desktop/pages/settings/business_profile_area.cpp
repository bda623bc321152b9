/*
 * Edits the stored shop profile through a form whose inputs each remember whether they were filled
 * from storage or touched by the user. The constructor builds the inputs and fills them from the
 * current profile, or waits for one to arrive. Saving fills what is still untouched, builds a new
 * profile on top of the stored one, checks it, writes it locally, waits for the write and then
 * asks for a sync. The filled and touched flags tie these steps together: an input with neither
 * flag leaves its stored value as it was.
 */
#include "desktop/pages/settings/business_profile_area.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/formatters/formatters.h"
#include "core/formatters/tax_rate.h"
#include "core/formatters/typed_input.h"
#include "core/network/api_error.h"
#include "core/sync/op_log_sync.h"
#include "desktop/controls/field.h"
#include "desktop/controls/info_bar.h"
#include "desktop/controls/number_box.h"
#include "desktop/controls/toast.h"
#include "desktop/pages/settings/area_parts.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/settings/models/business_types.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>


namespace corvela::desk {

// The combo box items and the lookup in fillUntouched both use this list, so a position found here
// is also the position in the box.
const QStringList BusinessProfileArea::kBusinessTypes = businessTypes();
const QString BusinessProfileArea::kTaxMessage =
    QStringLiteral("The tax rate must be between 0 and 50%, with up to two decimals.");

namespace {

// The stored fraction as the percentage the box shows, on two decimals.
double percentOf(double fraction) { return toFixedHalfAway(fraction * 100, 2).toDouble(); }

// What the tax box holds now, at full precision, so that a third decimal is refused
// rather than rounded away; text that does not read keeps the last value.
std::optional<double> readTax(const NumberBox *box, std::optional<double> last) {
    // Nine decimals are far more than the two allowed: 7.255 stays 7.255 here and is left for
    // acceptedTaxPercent to judge, instead of turning into a valid 7.26.
    const NumberBox::Reading r = NumberBox::read(box->text(), 9, std::nullopt, std::nullopt);
    return r.readable ? r.value : last;
}

} // namespace

BusinessProfileArea::BusinessProfileArea(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("businessProfileArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    errorBar_ = new InfoBar(InfoBarSeverity::Warning, QStringLiteral("Check the details"), QString(), this);
    errorBar_->setObjectName(QStringLiteral("profileError"));
    // The bar has no close button because setError alone decides when it shows, keeping it in step
    // with error_.
    errorBar_->setClosable(false);
    errorBar_->hide();
    layout->addWidget(errorBar_);

    QLineEdit *shop = addText(QStringLiteral("shopName"), &ShopProfile::shopName);
    QLineEdit *owner = addText(QStringLiteral("ownerName"), &ShopProfile::ownerName);
    QLineEdit *phone = addText(QStringLiteral("businessPhone"), &ShopProfile::phone);
    QLineEdit *email = addText(QStringLiteral("email"), &ShopProfile::email);
    QLineEdit *location = addText(QStringLiteral("location"), &ShopProfile::location);
    QLineEdit *hours = addText(QStringLiteral("openingHours"), &ShopProfile::operatingHours,
                               QStringLiteral("e.g. 06:00 \u2013 22:00"));
    QLineEdit *reg = addText(QStringLiteral("registration"), &ShopProfile::registrationNumber);

    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("businessType"));
    type_->addItems(kBusinessTypes);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so filling
    // the box from a profile does not count as a touch.
    connect(type_, &QComboBox::activated, this, [this] { typeTouched_ = true; });

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(14);
    grid->addWidget(new Field(QStringLiteral("Shop name"), shop, {}, this), 0, 0);
    grid->addWidget(new Field(QStringLiteral("Owner name"), owner, {}, this), 0, 1);
    grid->addWidget(new Field(QStringLiteral("Business phone"), phone, {}, this), 1, 0);
    grid->addWidget(new Field(QStringLiteral("Email"), email, {}, this), 1, 1);
    grid->addWidget(new Field(QStringLiteral("Location"), location, {}, this), 2, 0);
    grid->addWidget(new Field(QStringLiteral("Business type"), type_, {}, this), 2, 1);
    grid->addWidget(new Field(QStringLiteral("Opening hours"), hours, {}, this), 3, 0);
    grid->addWidget(new Field(QStringLiteral("Registration / TIN number"), reg, {}, this), 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    tax_ = new NumberBox(this, 2);
    tax_->setObjectName(QStringLiteral("taxRate"));
    tax_->setStrictDecimals(true);
    tax_->setFixedWidth(260);
    // Two signals with different jobs: textEdited fires for typing alone and marks the touch,
    // while textChanged also fires for setValue, so taxPercent_ follows both typed and filled
    // values.
    connect(tax_, &QLineEdit::textEdited, this, [this] { taxTouched_ = true; });
    connect(tax_, &QLineEdit::textChanged, this, [this] { taxPercent_ = readTax(tax_, taxPercent_); });
    auto *taxField = new Field(QStringLiteral("Tax rate (%)"), tax_,
                               QStringLiteral("Charged on new orders. Existing orders keep their rate. Use 0 for none."),
                               this);
    taxField->setMaximumWidth(420);
    layout->addWidget(taxField);

    save_ = addActionButton(layout, QStringLiteral("Save business profile"), QStringLiteral("saveProfile"), this);
    connect(save_, &QPushButton::clicked, this, [this] { fireAndForget(save(), QStringLiteral("save business profile")); });

    // The state starts from what is stored now; without a profile the inputs wait for
    // one and take it as it arrives, except where the user has typed meanwhile.
    profile_ = AppData::shop().shop();
    // Starting values for display. They set neither flag, so build would not write them over a
    // stored rate or type.
    tax_->setValue(0);
    type_->setCurrentIndex(0);
    // The wait is needed only when there is no profile yet; once the inputs are filled, later
    // revisions are not followed and cannot replace what the form shows.
    if (profile_) fillUntouched(*profile_);
    else connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, [this] { profileMayHaveArrived(); });
}

QLineEdit *BusinessProfileArea::addText(const QString &objectName, QString ShopProfile::*member,
                                        const QString &placeholder) {
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    texts_.append({edit, member});
    // The lambda captures a position and not a pointer to the entry, because the list may move its
    // entries in memory as further inputs are appended.
    const qsizetype index = texts_.size() - 1;
    connect(edit, &QLineEdit::textEdited, this, [this, index] { texts_[index].touched = true; });
    return edit;
}

// Fills each input at most once and never one the user has changed, so it can be called again at
// any time: from the constructor, when a profile arrives and at the start of a save. Setting text
// from code does not emit textEdited, so a fill leaves touched false.
void BusinessProfileArea::fillUntouched(const ShopProfile &profile) {
    for (TextInput &input : texts_) {
        if (input.filled || input.touched) continue;
        input.edit->setText(profile.*input.member);
        input.filled = true;
    }
    if (!typeFilled_ && !typeTouched_) {
        const qsizetype index = kBusinessTypes.indexOf(profile.businessType);
        // indexOf gives -1 for a type outside the list, and index -1 would leave the box blank, so
        // the first entry is shown instead.
        type_->setCurrentIndex(index < 0 ? 0 : int(index));
        typeFilled_ = true;
    }
    if (!taxFilled_ && !taxTouched_) {
        // The profile keeps a fraction and the box a percentage: 0.075 is shown as 7.5. Rounding
        // to two decimals removes the floating-point noise of the multiplication, which would
        // otherwise fail the decimals check on saving.
        tax_->setValue(percentOf(profile.taxRate));
        taxFilled_ = true;
    }
}

// Runs on every data revision until a profile exists. An early return keeps the connection for the
// next revision.
void BusinessProfileArea::profileMayHaveArrived() {
    const auto &stored = AppData::shop().shop();
    if (!stored) return;
    fillUntouched(*stored);
    // One fill is enough. This drops the connections from that signal to this widget, so later
    // revisions no longer call here.
    disconnect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, nullptr);
}

// Keeps the message for errorText() and shows it in the bar; nullopt clears the message and hides
// the bar.
void BusinessProfileArea::setError(const std::optional<QString> &text) {
    error_ = text;
    errorBar_->set(InfoBarSeverity::Warning, QStringLiteral("Check the details"), text.value_or(QString()));
    errorBar_->setVisible(text.has_value());
}

// Returns the first problem found, or nullopt when the profile may be saved. The texts come from
// build already trimmed, so a shop name of spaces counts as empty.
std::optional<QString> BusinessProfileArea::check(const ShopProfile &next, double tax) const {
    if (next.shopName.isEmpty()) return QStringLiteral("Enter the shop name.");
    if (nameTooLong(next.shopName) || nameTooLong(next.ownerName)) return nameTooLongSentence();
    if (!next.email.isEmpty() && !next.email.contains(QLatin1Char('@')))
        return QStringLiteral("Enter a valid email or leave it empty.");
    // The percentage is tested as entered and not through next.taxRate, because build turns a
    // refused rate into 0, which would pass.
    if (!acceptedTaxPercent(tax)) return kTaxMessage;
    return std::nullopt;
}

ShopProfile BusinessProfileArea::build(const ShopProfile &current, double tax) const {
    // Starting from the stored profile carries over everything this form does not edit.
    ShopProfile next = current;
    for (const TextInput &input : texts_)
        if (input.filled || input.touched) next.*input.member = input.edit->text().trimmed();
    if (typeFilled_ || typeTouched_) next.businessType = type_->currentText();
    // Converts back to a fraction: 7.5 becomes 0.075. The fallback to 0 keeps the division defined
    // for a refused rate; check then stops the save.
    if (taxFilled_ || taxTouched_) next.taxRate = acceptedTaxPercent(tax).value_or(0) / 100;
    return next;
}

QCoro::Task<void> BusinessProfileArea::save() {
    // The widget can be destroyed while the flush is awaited. This pointer then turns null, and
    // the code after the wait tests it before using any member.
    QPointer<BusinessProfileArea> self(this);
    const std::optional<ShopProfile> current = AppData::shop().shop();
    // The new profile is built on the stored one, so without it there is nothing to save.
    if (!current) co_return;
    // A profile that came after the inputs were built fills what is still untouched first.
    fillUntouched(*current);
    const double tax = taxPercent_.value_or(0);
    const ShopProfile next = build(*current, tax);
    // Checking comes before the store is touched, so a refused form changes nothing but the error
    // bar.
    if (const auto problem = check(next, tax)) {
        setError(problem);
        co_return;
    }
    // The change is handed over first, and the flush below is awaited to learn whether it was
    // written.
    AppData::shop().save(next);
    std::exception_ptr failure;
    try {
        auto flushing = AppData::flush();
        co_await flushing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The owner must not believe it saved: the reloaded profile is what is stored.
        if (self) showToast(self, corvela::errorText(failure), ToastSeverity::Error);
        co_return;
    }
    // This comes before the test of self, so a saved change is still sent on when the user has
    // left the page in the meantime.
    OpLogSync::requestDrain();
    if (!self) co_return;
    // An earlier warning stays until a save has succeeded.
    setError(std::nullopt);
    showToast(self, QStringLiteral("Business profile saved."));
}

} // namespace corvela::desk
