/*
 * Shows a form that adds or edits a staff member and writes the result through the staff
 * repository. The constructor builds the fields, and a tap on save runs validate, then build, then
 * a repository write and an awaited flush. original_ decides between adding and editing
 * throughout, and branchId_ holds the chosen branch while the drop-down only mirrors it. saving_
 * and saved_ stop a second save. The save coroutine can outlive the widget, so it works through a
 * QPointer and checks it again after waiting.
 */
#include "features/staff/views/add_staff_view.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/data/app_data.h"
#include "core/errors.h"
#include "core/formatters/typed_input.h"
#include "features/auth/data/auth_rules.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/models/shift_rules.h"
#include "features/staff/views/staff_view_frame.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/phone_text_field.h"
#include "phone_widgets/phone_timings.h"
#include "phone_widgets/screen_parts.h"
#include "phone_widgets/snack_bar.h"
#include "phone_widgets/sub_app_bar.h"
#include "ui/main_app_colors.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>

#include <exception>

namespace corvela {

namespace {

// These code points lie in Unicode's private use area, so they give a picture only in a font that
// defines them.
constexpr char16_t kEyeGlyph = 0xE8F4;
constexpr char16_t kEyeOffGlyph = 0xE8F5;
constexpr char16_t kSaveGlyph = 0xE161;
constexpr char16_t kBadgeGlyph = 0xEA67;
constexpr char16_t kWasherGlyph = 0xE54A;

// The branch a new member starts with, and the one id that branchChoices can label without finding
// it in the list.
const QString kMainBranch = QStringLiteral("BR-MAIN");
// Sets the order of the entries in the role drop-down.
const QList<StaffRole> kRoles{StaffRole::manager, StaffRole::sales, StaffRole::auditing};

// Searches branches of every status, unlike branchChoices, so an inactive branch still gives its
// name. An unknown id gives an empty string, which build() treats as "no location found".
QString branchName(const QString &id) {
    for (const Branch &b : appdata::branches())
        if (b.id == id) return b.name;
    return {};
}

// Builds a purely decorative card, shown only when adding. The labels are children of the card, so
// they are destroyed with it.
QWidget *perksCard(QWidget *parent) {
    const FormCard box = formCard(parent, QStringLiteral("staffPerks"), {20, 20, 20, 20}, 10);
    QFrame *card = box.frame;
    QVBoxLayout *col = box.layout;
    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    auto *badge = new QLabel(glyph(kBadgeGlyph), card);
    badge->setFont(phoneIconFont(28));
    badge->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
    col->addWidget(badge);
    auto *heading = new QLabel(QStringLiteral("Staff Perks"), card);
    heading->setFont(phoneFont(17, 800));
    col->addWidget(heading);
    for (const char *line : {"Automated scheduling & shifts", "Direct deposit payroll", "Performance-based rewards"}) {
        auto *row = new QLabel(glyph(phoneGlyphs::kCheck) + QStringLiteral("  ") + QString::fromUtf8(line), card);
        row->setFont(phoneFont(14));
        col->addWidget(row);
    }
    auto *banner = new QLabel(glyph(kWasherGlyph), card);
    banner->setFont(phoneIconFont(40));
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumHeight(88);
    const LaundryColors colours = MainAppColors::of(parent);
    banner->setStyleSheet(QStringLiteral("color: white; border-radius: 12px; background: qlineargradient(x1:0, y1:0,"
                                         " x2:1, y2:1, stop:0 %1, stop:1 %2);")
                              .arg(colours.kPrimaryColor().name(), colours.secondary().name()));
    col->addWidget(banner);
    return card;
}

} // namespace

// Offers the active branches and makes sure currentId is among them. If the current branch is
// inactive or unknown, it is appended with a generic label; without that entry, findData in
// rebuildBranches would return -1 and the box would show no selection. For example, an inactive
// "BR-7" adds ("BR-7", "Current branch") at the end.
QList<std::pair<QString, QString>> AddStaffView::branchChoices(const QString &currentId) {
    QList<std::pair<QString, QString>> out;
    bool found = false;
    for (const Branch &b : appdata::branches()) {
        if (b.status != BranchStatus::active) continue;
        out.push_back({b.id, b.name});
        found = found || b.id == currentId;
    }
    if (!found)
        out.push_back({currentId, currentId == kMainBranch ? QStringLiteral("Main Branch") : QStringLiteral("Current branch")});
    return out;
}

AddStaffView::AddStaffView(std::optional<StaffMember> member, QWidget *parent)
    : QWidget(parent), original_(std::move(member)) {
    setObjectName(QStringLiteral("AddStaffView"));
    const bool edit = editing();
    // Must be set before rebuildBranches() runs at the end of the constructor, because that call
    // selects the entry for this id.
    branchId_ = edit ? original_->branchPublicId : kMainBranch;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new SubAppBar(edit ? QStringLiteral("Edit Staff") : QStringLiteral("Add New Staff"), this, true));
    auto *scroll = staffScrollArea(this, QStringLiteral("staffFormScroll"));
    outer->addWidget(scroll, 1);
    const CentredColumn frame = centredColumn(640, {16, 16, 16, 32});
    QWidget *column = frame.column;
    QVBoxLayout *col = frame.layout;
    scroll->setWidget(frame.content);

    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    addFormHeading(col, column,
                   {primary, QStringLiteral("ONBOARDING"), edit ? QStringLiteral("Edit Staff") : QStringLiteral("Add New Staff"),
                    edit ? QStringLiteral("Update the details below to keep this member's record current.")
                         : QStringLiteral("Enter the details below to register a new member to the Corvela hub."),
                    QStringLiteral("staffFormHeading"), 1.0});

    const FormCard box = formCard(column, QStringLiteral("staffFormCard"), {16, 20, 16, 16}, 12);
    QFrame *card = box.frame;
    QVBoxLayout *form = box.layout;

    name_ = new PhoneTextField(QStringLiteral("Full Name"), card, QStringLiteral("e.g. Kwame Mensah"));
    name_->setObjectName(QStringLiteral("staffNameField"));
    form->addWidget(name_);

    role_ = new PhoneDropDown({}, card);
    role_->setObjectName(QStringLiteral("staffRoleBox"));
    role_->setPlaceholderText(QStringLiteral("Select role"));
    for (StaffRole r : kRoles) role_->addItem(staffRoleLabel(r), static_cast<int>(r));
    // Each entry carries its enum value as an integer, so selection goes by value and not by
    // position. build() casts the same integer back to StaffRole.
    role_->setCurrentIndex(role_->findData(static_cast<int>(edit ? original_->role : StaffRole::sales)));
    phone_ = new PhoneTextField(QString(), card, QStringLiteral("+1 (555) 000-0000"));
    phone_->setObjectName(QStringLiteral("staffPhoneField"));
    phone_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    rolePhone_ = new QBoxLayout(QBoxLayout::TopToBottom);
    rolePhone_->setSpacing(12);
    // The phone field has no label of its own: nothing above it to line up with.
    if (auto *empty = phone_->findChild<QLabel *>(); empty && empty->text().isEmpty()) empty->hide();
    rolePhone_->addWidget(role_, 1, Qt::AlignTop);
    rolePhone_->addWidget(phone_, 1);
    form->addLayout(rolePhone_);

    auto *branchLabel = new QLabel(QStringLiteral("Branch"), card);
    branchLabel->setFont(phoneFont(13, 700));
    branch_ = new PhoneDropDown({}, card);
    branch_->setObjectName(QStringLiteral("staffBranchBox"));
    // The activated signal comes only from a user's choice. Clearing and refilling the box in
    // rebuildBranches therefore cannot overwrite branchId_.
    connect(branch_, &QComboBox::activated, this, [this](int index) { branchId_ = branch_->itemData(index).toString(); });
    form->addWidget(branchLabel);
    form->addWidget(branch_);

    email_ = new PhoneTextField(QStringLiteral("Email Address"), card, QStringLiteral("e.g. ama@corvela.shop"));
    email_->setObjectName(QStringLiteral("staffEmailField"));
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    form->addWidget(email_);

    pin_ = new PhoneTextField(edit ? QStringLiteral("Login PIN (leave blank to keep unchanged)")
                                   : QStringLiteral("Temporary Login PIN"),
                              card, QStringLiteral("6-digit security code"));
    pin_->setObjectName(QStringLiteral("staffPinField"));
    pin_->edit()->setEchoMode(QLineEdit::Password);
    pin_->edit()->setMaxLength(6);
    pin_->edit()->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    pin_->setHelper(QStringLiteral("Staff can sign in with their phone number and this PIN. Set a new PIN here to reset "
                                   "their login."));
    // The button is a child of the line edit and no layout places it; eventFilter moves it
    // whenever the edit is resized.
    eye_ = new IconButton(kEyeGlyph, QStringLiteral("Show PIN"), pin_->edit(), 32);
    eye_->setObjectName(QStringLiteral("staffPinEye"));
    eye_->setCursor(Qt::PointingHandCursor);
    connect(eye_, &QAbstractButton::clicked, this, [this] { togglePin(); });
    // Keeps the typed digits from running under the eye button.
    pin_->edit()->setTextMargins(0, 0, 36, 0);
    // Installed only after eye_ exists, since the filter uses it on the first resize.
    pin_->edit()->installEventFilter(this);
    form->addWidget(pin_);

    failure_ = new QLabel(card);
    failure_->setObjectName(QStringLiteral("staffFormFailure"));
    failure_->setWordWrap(true);
    failure_->setStyleSheet(QStringLiteral("color: #BA1A1A; font-size: 13px;"));
    failure_->hide();
    form->addWidget(failure_);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_ = new PhoneButton(QStringLiteral("Cancel"), PhoneButton::Kind::Text, card);
    cancel_->setObjectName(QStringLiteral("staffFormCancel"));
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (auto *nav = PhoneNavigator::of(this)) nav->pop();
    });
    save_ = new PhoneButton(glyph(kSaveGlyph) + QStringLiteral("  ") +
                                (edit ? QStringLiteral("Save Changes") : QStringLiteral("Save Staff")),
                            PhoneButton::Kind::Filled, card);
    save_->setObjectName(QStringLiteral("staffFormSave"));
    // The coroutine gets a QPointer instead of a bare this, so closing the form during a save
    // leaves it with a null pointer and not a dangling one.
    connect(save_, &QPushButton::clicked, this,
            [this] { fireAndForget(save(QPointer<AddStaffView>(this)), QStringLiteral("Saving a staff member")); });
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    form->addLayout(buttons);
    col->addWidget(card);
    if (!edit) col->addWidget(perksCard(column));
    col->addStretch(1);

    // The PIN field stays empty when editing, and validate() accepts that as "keep the present
    // PIN".
    if (edit) {
        name_->edit()->setText(original_->name);
        phone_->edit()->setText(original_->phone);
        email_->edit()->setText(original_->email);
    }
    rebuildBranches();
}

// isHidden() tells whether the label itself was hidden, so the answer is right even while the
// whole form is not on screen. Text left over from an earlier failure is not reported once the
// label is hidden.
QString AddStaffView::failureText() const { return failure_->isHidden() ? QString() : failure_->text(); }

// Refills the box from the repository and selects branchId_ again, which branchChoices guarantees
// to be present.
void AddStaffView::rebuildBranches() {
    const auto choices = branchChoices(branchId_);
    branch_->clear();
    for (const auto &[id, label] : choices) branch_->addItem(label, id);
    branch_->setCurrentIndex(branch_->findData(branchId_));
}

void AddStaffView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The role list beside the phone once the form has room for both.
    const bool wide = width() - 32 >= 520;
    rolePhone_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Keeps the eye 6 pixels from the right edge and vertically centred. In an edit 300 wide and 48
// high, a 32 by 32 button goes to x = 262, y = 8. The event is passed on, so the edit still
// handles its own resize.
bool AddStaffView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == pin_->edit() && event->type() == QEvent::Resize)
        eye_->move(pin_->edit()->width() - eye_->width() - 6, (pin_->edit()->height() - eye_->height()) / 2);
    return QWidget::eventFilter(watched, event);
}

// The echo mode is the only record of whether the PIN is shown; glyph and tooltip are set from it,
// so the three change together.
void AddStaffView::togglePin() {
    const bool hidden = pin_->edit()->echoMode() == QLineEdit::Password;
    pin_->edit()->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    eye_->setGlyph(hidden ? kEyeOffGlyph : kEyeGlyph);
    eye_->setToolTip(hidden ? QStringLiteral("Hide PIN") : QStringLiteral("Show PIN"));
}

// Checks every field without stopping at the first error, so the user sees all problems after one
// tap.
bool AddStaffView::validate() {
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    bool ok = true;
    // Hands the result to the field even when it is nullopt, so each pass replaces the outcome of
    // the previous one.
    auto check = [&ok](PhoneTextField *field, std::optional<QString> error) {
        field->setError(error);
        if (error) ok = false;
    };
    const QString name = name_->text().trimmed();
    check(name_, name.isEmpty()        ? std::optional(QStringLiteral("Please enter the staff member's name"))
                 : nameTooLong(name) ? std::optional(nameTooLongHint())
                                     : std::nullopt);
    // An empty number is caught here with its own message; anything else is judged by the shared
    // rule.
    check(phone_, phone_->text().trimmed().isEmpty() ? std::optional(QStringLiteral("Phone number is required"))
                                                     : authRules::staffPhone(phone_->text()));
    const QString email = email_->text();
    check(email_, email.trimmed().isEmpty()       ? std::optional(QStringLiteral("Email address is required"))
                  : !email.contains(QLatin1Char('@')) ? std::optional(QStringLiteral("Enter a valid email address"))
                                                      : std::nullopt);
    const QString pin = pin_->text();
    // A blank PIN passes only when editing. Otherwise exactly six digits are needed: "012345"
    // passes, since the PIN stays text and keeps its leading zero, while "12345" fails.
    const bool pinOk = (editing() && pin.trimmed().isEmpty()) || sixDigits.match(pin).hasMatch();
    check(pin_, pinOk ? std::nullopt : std::optional(QStringLiteral("Enter a 6-digit security code")));
    return ok;
}

// Editing starts from a copy of the original, so properties that the form does not show keep their
// values. When adding, newId_ replaces the generated member's id, so save() must have filled it
// before calling this.
StaffMember AddStaffView::build() const {
    StaffMember m = editing() ? *original_ : newStaffMember(Clock::now());
    if (!editing()) m.id = newId_;
    m.name = name_->text().trimmed();
    m.role = static_cast<StaffRole>(role_->currentData().toInt());
    m.email = email_->text().trimmed();
    m.phone = phone_->text().trimmed();
    m.branchPublicId = branchId_;
    const QString location = branchName(branchId_);
    // If the branch is not found, an edited member keeps the old work location and a new one gets
    // "Main Branch".
    if (!location.isEmpty()) m.workLocation = location;
    else if (!editing()) m.workLocation = QStringLiteral("Main Branch");
    return m;
}

// Keeps the flag and the widgets in step. The flag is what save() tests, so a repeated call is
// refused whatever the button's state.
void AddStaffView::setSaving(bool saving) {
    saving_ = saving;
    save_->setBusy(saving, QStringLiteral("Saving..."));
    role_->setEnabled(!saving);
}

// Static, so that nothing after the wait depends on a this pointer that may be gone. Every way out
// that leaves the form open for another try must first call setSaving(false), or the button would
// stay busy.
QCoro::Task<void> AddStaffView::save(QPointer<AddStaffView> self) {
    // From the first valid tap until the form closes the button does nothing more: a
    // second tap would hire the member twice.
    if (!self || self->saving_ || self->saved_) co_return;
    if (!self->validate()) co_return;
    self->failure_->hide();
    self->setSaving(true);
    const bool edit = self->editing();
    // Has to come before build(), which copies the id into the new member.
    if (!edit && self->newId_.isEmpty()) self->newId_ = generateStaffId();
    // The member and the PIN are copied into the coroutine's own locals, so they stay valid across
    // the wait even if the form is destroyed.
    const StaffMember member = self->build();
    const QString pinText = self->pin_->text().trimmed();
    // Stays nullopt when the field is blank, which validate() allows only for an edit.
    std::optional<QString> pin;
    if (!pinText.isEmpty()) pin = pinText;

    if (edit && !AppData::staff().byId(member.id)) {
        // Nothing to update: the member was removed meanwhile.
        self->setSaving(false);
        // Marks the form as finished although nothing was written, so a further tap returns at the
        // top of save(). The message appears at once, without the pause that showSaved() makes.
        self->saved_ = true;
        self->finishSaved(member.name + QStringLiteral(" is no longer on your staff. Nothing was saved."));
        co_return;
    }
    StaffWriteOptions options;
    options.tempPin = pin;
    if (edit) AppData::staff().update(member, options);
    else AppData::staff().add(member, options);

    // The error text is only noted inside the handlers, because the form may no longer exist at
    // that point and must be checked before its label is used.
    QString failure;
    try {
        auto flushing = AppData::flush();
        co_await flushing;
    } catch (const AppError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromStdString(e.what());
    }
    if (!self) co_return;
    if (!failure.isEmpty()) {
        // The facade has reloaded its lists from the database: what they hold is what was stored.
        const std::optional<StaffMember> stored = AppData::staff().byId(member.id);
        // A failed flush need not concern this member. If the stored member equals the one built
        // here, the save counts as done; if it is absent or differs, the form stays open with the
        // error and can be tried again.
        if (!stored || *stored != member) {
            self->setSaving(false);
            self->failure_->setText(failure);
            self->failure_->show();
            co_return;
        }
    }
    // The busy state ends first because showSaved() then sets its own text, colour and disabled
    // state on the same button. Both run without a wait between them, so no tap can fall in the
    // gap.
    self->setSaving(false);
    self->showSaved();
}

void AddStaffView::showSaved() {
    saved_ = true;
    // The PIN has been handed over; it leaves the screen.
    pin_->edit()->clear();
    save_->setText(glyph(phoneGlyphs::kCheck) + QStringLiteral("  Saved"));
    save_->setStyleSheet(QStringLiteral("QPushButton, QPushButton:disabled { background: #2E7D32; color: white; }"));
    save_->setEnabled(false);
    // Composed now and captured by value, so the delayed call does not read the fields again.
    const QString message = editing() ? QStringLiteral("Staff member updated")
                                       : name_->text().trimmed() + QStringLiteral(" has been added to staff");
    QPointer<AddStaffView> self(this);
    // The form stays open for a moment so the "Saved" button can be seen. Having this as context
    // object drops the timer call if the form is destroyed first.
    QTimer::singleShot(PhoneTimings::current().closePause, this, [self, message] {
        if (self) self->finishSaved(message);
    });
}

void AddStaffView::finishSaved(const QString &message) {
    save_->setEnabled(false);
    // The navigator is looked up before the pop, while the form is still inside it. It also hosts
    // the message, which can then remain after the form closes.
    PhoneNavigator *nav = PhoneNavigator::of(this);
    QWidget *host = nav ? static_cast<QWidget *>(nav) : this;
    // Pops only if this form is still the current page. If the user has already left it during the
    // pause, a pop here would close some other page.
    if (nav && nav->currentPage() == this) nav->pop();
    SnackBar::show(host, message);
}

} // namespace corvela
