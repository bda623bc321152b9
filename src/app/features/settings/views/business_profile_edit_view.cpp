/*
 * Shows the shop's profile in an editable form and writes it back. The constructor builds three
 * stacked pages, records the current database and tenant, fills the form from the stored profile
 * and starts load() for the server's copy. fill() moves a profile into the widgets, runSave()
 * moves the widgets back into a copy of the stored profile, and redraw() picks the page from
 * loading_ and whether a profile is stored. Both coroutines hold the view through a QPointer and
 * test it after waiting, because the screen can close meanwhile.
 */
#include "features/settings/views/business_profile_edit_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/formatters/formatters.h"
#include "core/formatters/tax_rate.h"
#include "core/formatters/typed_input.h"
#include "features/auth/views/auth_primary_button.h"
#include "features/auth/views/auth_text_field.h"
#include "features/branch/data/shop_profile_refresh.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/settings/models/business_types.h"
#include "phone_widgets/empty_state_placeholder.h"
#include "phone_widgets/phone_api.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/scroll_column.h"
#include "phone_widgets/snack_bar.h"
#include "phone_widgets/sub_app_bar.h"
#include "ui/skeletons.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvela {

using auth::AuthPrimaryButton;
using auth::AuthTextField;
using auth::KeyboardAction;

namespace {

const QString kTaxMessage = QStringLiteral("Enter a rate from 0 to 50, up to two decimals");
const QString kSaveFailed = QStringLiteral("Could not save your changes. Please try again.");

QLabel *sectionTitle(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    QFont font = phoneFont(12, 700);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; padding-top: 8px;").arg(kMutedGrey.name()));
    return label;
}

} // namespace

// The refusal value is negative so that it cannot be confused with 0, which is a real rate meaning
// no tax. Callers test for a result below zero.
double BusinessProfileEditView::parseTaxPercent(const QString &text) {
    return parseTaxPercentText(text).value_or(-1);
}

// formatPercent ends its text with the percent sign; dropping that last character leaves a number
// that the same field can parse again on save.
QString BusinessProfileEditView::taxText(double rate) {
    QString text = formatPercent(rate);
    text.chop(1);
    return text;
}

BusinessProfileEditView::BusinessProfileEditView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BusinessProfileEditView"));
    setRole(this, "screen");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SubAppBar(QStringLiteral("Edit Business Profile"), this, true));
    // The order in which pages are added fixes their indexes: 0 loading, 1 unavailable, 2 form.
    // redraw() and shownState() rely on these numbers, so a new page belongs at the end or both
    // must change.
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_, 1);

    // Loading.
    auto *loadingPage = new QWidget;
    auto *loadingCol = new QVBoxLayout(loadingPage);
    loadingCol->setContentsMargins(20, 20, 20, 20);
    loadingCol->addWidget(new SkeletonForm(7, loadingPage));
    loadingCol->addStretch(1);
    pages_->addWidget(loadingPage);

    // Nothing to edit yet.
    auto *missing = new QWidget;
    missing->setObjectName(QStringLiteral("profileUnavailable"));
    auto *missingCol = new QVBoxLayout(missing);
    missingCol->setContentsMargins(32, 32, 32, 32);
    missingCol->setSpacing(12);
    missingCol->addStretch(1);
    auto *storeIcon = new QLabel(glyph(phoneGlyphs::kStore), missing);
    storeIcon->setFont(phoneIconFont(48));
    storeIcon->setAlignment(Qt::AlignCenter);
    storeIcon->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    missingCol->addWidget(storeIcon);
    unavailableText_ = new QLabel(missing);
    unavailableText_->setObjectName(QStringLiteral("unavailableText"));
    unavailableText_->setFont(phoneFont(15, 600));
    unavailableText_->setAlignment(Qt::AlignCenter);
    unavailableText_->setWordWrap(true);
    missingCol->addWidget(unavailableText_);
    auto *retry = new PhoneButton(glyph(phoneGlyphs::kSync) + QStringLiteral(" Retry"), PhoneButton::Kind::Text, missing);
    retry->setText(QStringLiteral("Retry"));
    retry->setObjectName(QStringLiteral("retryLoad"));
    connect(retry, &QPushButton::clicked, this, &BusinessProfileEditView::retry);
    missingCol->addWidget(retry, 0, Qt::AlignHCenter);
    missingCol->addStretch(2);
    pages_->addWidget(missing);

    // The form.
    auto *scroll = makeScrollColumn(QStringLiteral("profileFormScroll"), this);
    QWidget *content = centredContent(scroll, 560, {20, 16, 20, 32});
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    formError_ = new QLabel(content);
    formError_->setObjectName(QStringLiteral("formError"));
    formError_->setFont(phoneFont(14, 600));
    formError_->setWordWrap(true);
    formError_->setStyleSheet(QStringLiteral("color: #BA1A1A;"));
    formError_->hide();
    form->addWidget(formError_);

    // Each field made here also joins fields_, which field(), the validation in runSave(), the
    // edit tracking and the read-only switch all walk. A field created any other way would miss
    // all four.
    auto addField = [&](const QString &name, AuthTextField::Options options) {
        auto *field = new AuthTextField(std::move(options), content);
        field->setObjectName(name);
        fields_ << field;
        form->addWidget(field);
        return field;
    };
    auto plain = [](const QString &label, const QString &hint, authRules::Rule rule = {},
                    Qt::InputMethodHints keyboard = Qt::ImhNone) {
        return AuthTextField::plain(label, hint, std::move(rule), KeyboardAction::next, keyboard);
    };
    // Accepts whatever is typed, blank included, so the fields given this rule are optional.
    const authRules::Rule noRule = [](const QString &) { return std::optional<QString>(); };

    form->addWidget(sectionTitle(QStringLiteral("BUSINESS"), content));
    // The rule judges the trimmed text, the same text runSave() stores, so a name of spaces alone
    // counts as empty and outer spaces do not count towards the length.
    addField(QStringLiteral("shopName"),
             plain(QStringLiteral("Shop Name"), QStringLiteral("e.g. Fresh Fold Laundry"), [](const QString &text) {
                 return text.trimmed().isEmpty() ? std::optional<QString>(QStringLiteral("Please enter your shop name"))
                        : nameTooLong(text.trimmed()) ? std::optional<QString>(nameTooLongHint())
                                                      : std::nullopt;
             }));
    auto *typeLabel = new QLabel(QStringLiteral("Business Type"), content);
    typeLabel->setFont(phoneFont(14, 700));
    form->addWidget(typeLabel);
    type_ = new PhoneDropDown({}, content);
    type_->setObjectName(QStringLiteral("businessType"));
    connect(type_, &QComboBox::activated, this, [this] {
        if (!filling_) edited_ = true;
    });
    form->addWidget(type_);
    addField(QStringLiteral("operatingHours"), plain(QStringLiteral("Operating Hours"), QStringLiteral("e.g. 06:00 – 22:00"), noRule));
    addField(QStringLiteral("registrationNumber"),
             plain(QStringLiteral("Registration / TIN Number"), QStringLiteral("e.g. C0012345678"), noRule));
    // Kept in tax_ as well, because its text is converted both ways: a stored fraction becomes a
    // percent in fill(), and a typed percent becomes a fraction in runSave().
    tax_ = addField(QStringLiteral("tax-rate-field"),
                    plain(QStringLiteral("Tax Rate (%)"), QStringLiteral("Charged on new orders, e.g. 15. Use 0 for none"),
                          [](const QString &text) {
                              return parseTaxPercent(text) < 0 ? std::optional<QString>(kTaxMessage) : std::nullopt;
                          },
                          Qt::ImhFormattedNumbersOnly));
    form->addWidget(sectionTitle(QStringLiteral("OWNER"), content));
    addField(QStringLiteral("ownerName"), plain(QStringLiteral("Owner Name"), QStringLiteral("e.g. Akosua Boateng"), noRule));
    // A blank email passes, since the field is optional; other text must contain an @, so "owner"
    // is refused.
    addField(QStringLiteral("email"),
             plain(QStringLiteral("Email"), QStringLiteral("owner@freshfold.com"),
                   [](const QString &text) {
                       const QString trimmed = text.trimmed();
                       return !trimmed.isEmpty() && !trimmed.contains(QLatin1Char('@'))
                                  ? std::optional<QString>(QStringLiteral("Enter a valid email address"))
                                  : std::nullopt;
                   },
                   Qt::ImhEmailCharactersOnly));
    addField(QStringLiteral("phone"),
             plain(QStringLiteral("Business Phone"), QStringLiteral("Phone number"), noRule, Qt::ImhDialableCharactersOnly));
    AuthTextField::Options location = plain(QStringLiteral("Shop Location"), QStringLiteral("e.g. Accra - Osu"), noRule);
    location.action = KeyboardAction::done;
    addField(QStringLiteral("location"), location);
    // textEdited fires for typing but not for a programmatic setText on the line edit, and
    // filling_ guards as well, so loading a profile does not count as a user's edit.
    for (AuthTextField *field : fields_)
        connect(field->edit(), &QLineEdit::textEdited, this, [this] {
            if (!filling_) edited_ = true;
        });

    save_ = new AuthPrimaryButton(QStringLiteral("Save Changes"), content);
    save_->setObjectName(QStringLiteral("saveProfile"));
    connect(save_, &QAbstractButton::clicked, this, &BusinessProfileEditView::save);
    form->addSpacing(8);
    form->addWidget(save_);
    form->addStretch(1);
    pages_->addWidget(scroll);

    // Shop-wide settings change only in an owner session; staff see the form read-only.
    if (!AppData::isOwner()) {
        for (AuthTextField *field : fields_) field->edit()->setReadOnly(true);
        // The drop-down is not one of the AuthTextFields in fields_, so the loop above does not
        // reach it and it is disabled separately.
        type_->setEnabled(false);
        save_->hide();
    }

    // Start: the session scope, the stored profile, then the server's copy.
    scope_ = &AppData::db();
    tenant_ = AppData::cacheOwner();
    fill(AppData::shop().shop().value_or(ShopProfile{}));
    // With a stored profile the form appears at once and the server's copy arrives behind it; the
    // skeleton shows only when there is nothing stored.
    loading_ = !AppData::shop().shop().has_value();
    redraw();
    fireAndForget(load(QPointer<BusinessProfileEditView>(this)), QStringLiteral("Loading the business profile"));
}

// Returns null for an unknown name. fill() and runSave() use the result unchecked, so the names
// they pass must match the object names given in the constructor exactly.
AuthTextField *BusinessProfileEditView::field(const QString &name) const {
    for (AuthTextField *f : fields_)
        if (f->objectName() == name) return f;
    return nullptr;
}

QString BusinessProfileEditView::shownState() const {
    switch (pages_->currentIndex()) {
    case 0: return QStringLiteral("loading");
    case 1: return QStringLiteral("unavailable");
    default: return QStringLiteral("form");
    }
}

// Overwrites every input, typed text included, so load() calls it only while edited_ is false.
// filling_ stays true throughout, which keeps these changes from being recorded as the user's own.
void BusinessProfileEditView::fill(const ShopProfile &profile) {
    filling_ = true;
    field(QStringLiteral("shopName"))->setText(profile.shopName);
    field(QStringLiteral("ownerName"))->setText(profile.ownerName);
    field(QStringLiteral("email"))->setText(profile.email);
    field(QStringLiteral("phone"))->setText(profile.phone);
    field(QStringLiteral("location"))->setText(profile.location);
    field(QStringLiteral("registrationNumber"))->setText(profile.registrationNumber);
    field(QStringLiteral("operatingHours"))->setText(profile.operatingHours);
    tax_->setText(taxText(profile.taxRate));
    // A profile without a type shows the first known one, and saving then stores that choice. The
    // list is cleared before it is rebuilt, since fill() can run twice and would otherwise append
    // the choices again.
    const QString type = profile.businessType.isEmpty() ? businessTypes().first() : profile.businessType;
    type_->clear();
    type_->addItems(businessTypeChoices(type));
    type_->setCurrentText(type);
    filling_ = false;
}

// True while the database and tenant are still those the form was opened with. scope_ turns null
// if that database is destroyed, and hasDatabase() is asked before db() is used. The tenant check
// catches a change of account within the same database.
bool BusinessProfileEditView::sameScope() const {
    return scope_ && AppData::hasDatabase() && scope_.data() == &AppData::db() && AppData::cacheOwner() == tenant_;
}

// Loading wins over everything else. After that, a stored profile shows the form, with any error
// above its fields; without one, the same error fills the unavailable page, or a default prompt
// does.
void BusinessProfileEditView::redraw() {
    const bool haveProfile = AppData::shop().shop().has_value();
    pages_->setCurrentIndex(loading_ ? 0 : (haveProfile ? 2 : 1));
    unavailableText_->setText(error_.value_or(QStringLiteral("Load your business profile to edit it.")));
    formError_->setText(error_.value_or(QString()));
    formError_->setVisible(error_.has_value() && haveProfile);
    save_->setBusy(saving_);
}

// The old error is cleared before the redraw, so a failed attempt's message cannot reappear once
// the new one succeeds.
void BusinessProfileEditView::retry() {
    loading_ = true;
    error_.reset();
    redraw();
    fireAndForget(load(QPointer<BusinessProfileEditView>(this)), QStringLiteral("Loading the business profile"));
}

// Fetches the server's copy and then reads the result from AppData's stored profile. It is static
// and takes a QPointer, so the running coroutine does not depend on the view staying alive.
QCoro::Task<void> BusinessProfileEditView::load(QPointer<BusinessProfileEditView> self) {
    bool failed = false;
    try {
        ShopProfileRefresh refresh{RemoteShopService(PhoneApi::makeClient())};
        co_await refresh.refresh();
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    if (failed) {
        // A failed fetch is reported only when no profile is stored; otherwise the form carries on
        // with the stored copy and says nothing.
        if (!AppData::shop().shop())
            self->error_ = QStringLiteral("Could not load your business profile. Connect and retry.");
    } else if (self->sameScope()) {
        const std::optional<ShopProfile> &profile = AppData::shop().shop();
        // Once the user has changed something, the fetched profile no longer replaces the form's
        // contents, so a slow reply cannot wipe out typing.
        if (profile && !self->edited_) self->fill(*profile);
        if (!profile) self->error_ = QStringLiteral("Your business profile is not available yet. Please retry.");
    }
    // Reached on success, failure and a changed session alike, so the skeleton does not stay up
    // after the fetch ends.
    self->loading_ = false;
    self->redraw();
}

void BusinessProfileEditView::save() { fireAndForget(runSave(QPointer<BusinessProfileEditView>(this)), QStringLiteral("Saving the business profile")); }

QCoro::Task<void> BusinessProfileEditView::runSave(QPointer<BusinessProfileEditView> self) {
    // A second press while a save is running ends here, so one form does not start two overlapping
    // saves.
    if (!self || self->saving_) co_return;
    // Shop-wide settings: only the owner may change them.
    if (!AppData::isOwner()) co_return;
    // Validation has to come before the tax conversion below: a refused rate parses as -1 and
    // would otherwise be stored as -0.01.
    if (!AuthTextField::validateAll(self->fields_)) co_return;
    const std::optional<ShopProfile> current = AppData::shop().shop();
    if (!self->sameScope() || !current) co_return;
    // Starting from a copy of the stored profile keeps the values of any members this form does
    // not edit.
    ShopProfile next = *current;
    auto text = [&self](const char *name) { return self->field(QString::fromLatin1(name))->text().trimmed(); };
    next.shopName = text("shopName");
    next.ownerName = text("ownerName");
    next.email = text("email");
    next.phone = text("phone");
    next.location = text("location");
    next.registrationNumber = text("registrationNumber");
    next.operatingHours = text("operatingHours");
    next.businessType = self->type_->currentText();
    // The field holds a percent and the profile a fraction: a typed 15 is stored as 0.15, and
    // fill() shows it as 15 again.
    next.taxRate = parseTaxPercent(self->tax_->text()) / 100;
    // Set before the first wait, so the button shows busy and the guard at the top works for the
    // whole write.
    self->saving_ = true;
    self->error_.reset();
    self->redraw();
    AppData::shop().save(next);
    bool failed = false;
    try {
        // The facade's flush puts the stored profile back in memory when the write failed,
        // so nothing shows or charges a rate that was never kept.
        co_await AppData::flush();
    } catch (...) {
        failed = true;
    }
    // The write goes on even if the screen closes during the flush; only the updates to the view
    // are skipped.
    if (!self) co_return;
    self->saving_ = false;
    if (failed) {
        // The form is not refilled after a failure, so the typed values stay in place for another
        // try.
        self->error_ = kSaveFailed;
        self->redraw();
        co_return;
    }
    self->redraw();
    // The snack bar is attached to the navigator rather than to this view, because the view is
    // being popped and the message has to outlast it.
    if (auto *navigator = PhoneNavigator::of(self)) {
        navigator->pop(true);
        SnackBar::show(navigator, QStringLiteral("Business profile saved"));
    }
}

} // namespace corvela
