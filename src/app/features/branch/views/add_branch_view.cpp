/*
 * Builds the branch form, checks what was typed and writes the result to the local branches
 * repository. An original branch given to the constructor switches the view to editing; without
 * one it creates a pending branch. A tap on the save button runs save(), which calls validate(),
 * then build(), then the repository, and ends in finish(), either at once or after the pause
 * started by showSaved(). The flags saving_ and saved_ guard that path against further taps.
 * Separately, a resize of the scroll area decides whether manager and phone are stacked or side by
 * side.
 */
#include "features/branch/views/add_branch_view.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/data/app_data.h"
#include "core/formatters/typed_input.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/branch/views/branch_note_card.h"
#include "features/staff/views/staff_view_frame.h"
#include "phone_widgets/phone_button.h"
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
#include <QLocale>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

namespace corvela {

// Serves twice: as the hint in the empty hours field and as the value build() stores when that
// field is left blank, so what the user sees is what gets saved.
const QString AddBranchView::kDefaultHours = QStringLiteral("08:00 \u2013 20:00");
const QString AddBranchView::kOwnerOnly = QStringLiteral("Only the shop owner can change branches.");

namespace {

constexpr char16_t kSaveGlyph = 0xE161;
// Compared with the width inside the card, not with the window; eventFilter() does the conversion.
constexpr int kSideBySide = 520;
constexpr int kColumn = 640;
constexpr int kMargin = 16;
constexpr int kCardPadding = 16;

QLabel *fieldLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(phoneFont(13, 700));
    return label;
}

// Makes a form field with its own look. The object name is the handle for finding the field from
// outside, and parent also supplies the theme colours.
PhoneTextField *field(const QString &name, const QString &hint, QWidget *parent) {
    // Labels stand above the fields on their own, so the fields carry none.
    auto *f = new PhoneTextField(QString(), parent, hint);
    f->setObjectName(name);
    // The text field was given an empty label text; hiding that label keeps it from taking up room
    // above the input.
    if (auto *empty = f->findChild<QLabel *>(QStringLiteral("fieldLabel"))) empty->hide();
    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    const QColor fill = MainAppColors::of(parent).background();
    f->edit()->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid #E6E0D6; border-radius: 12px;"
                                            " padding: 0 12px; min-height: 44px; font-size: 14px; }"
                                            " QLineEdit:focus { border: 1.5px solid %2; }")
                                 .arg(fill.name(), primary.name()));
    return f;
}

} // namespace

// The locale is fixed to US English, so the stored text does not depend on the device language: 5
// March 2026 gives "March 5, 2026". An invalid date gives an empty string.
QString AddBranchView::todayLabel(const QDate &today) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(today, QStringLiteral("MMMM d, yyyy"));
}

AddBranchView::AddBranchView(std::optional<Branch> branch, QWidget *parent)
    : QWidget(parent), original_(std::move(branch)) {
    setObjectName(QStringLiteral("AddBranchView"));
    // Reads original_, which the initialiser list has already filled. The flag picks the titles
    // and the button text, and decides on the note card and the prefilled values.
    const bool edit = editing();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new SubAppBar(edit ? QStringLiteral("Edit Branch") : QStringLiteral("Add New Branch"), this, true));
    auto *scroll = staffScrollArea(this, QStringLiteral("branchFormScroll"));
    outer->addWidget(scroll, 1);
    scroll_ = scroll;
    // The form follows the size of the scroll area rather than its own, so this view watches that
    // widget's resize events in eventFilter().
    scroll->installEventFilter(this);
    const CentredColumn frame = centredColumn(kColumn, {kMargin, 16, kMargin, 32});
    QWidget *column = frame.column;
    QVBoxLayout *col = frame.layout;
    scroll->setWidget(frame.content);

    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    addFormHeading(col, column,
                   {primary, QStringLiteral("NEW LOCATION"),
                    edit ? QStringLiteral("Edit Branch") : QStringLiteral("Open a New Branch"),
                    edit ? QStringLiteral("Update the details below to keep this location up to date.")
                         : QStringLiteral("Enter the details below to register a new location on the Corvela hub."),
                    QStringLiteral("branchFormHeading"), 1.2});

    const FormCard box = formCard(column, QStringLiteral("branchFormCard"), {kCardPadding, 20, kCardPadding, 16}, 8);
    QFrame *card = box.frame;
    QVBoxLayout *form = box.layout;

    name_ = field(QStringLiteral("branchNameField"), QStringLiteral("e.g. Northside Branch"), card);
    form->addWidget(fieldLabel(QStringLiteral("Branch Name"), card));
    form->addWidget(name_);

    pair_ = new QWidget(card);
    pair_->setObjectName(QStringLiteral("branchManagerPhone"));
    // Starts stacked; the first resize of the scroll area sets the direction that fits the width.
    pairLayout_ = new QBoxLayout(QBoxLayout::TopToBottom, pair_);
    pairLayout_->setContentsMargins(0, 12, 0, 12);
    pairLayout_->setSpacing(20);
    manager_ = field(QStringLiteral("branchManagerField"), QStringLiteral("e.g. Kwame Asante"), pair_);
    phone_ = field(QStringLiteral("branchPhoneField"), QStringLiteral("+1 (555) 000-0000"), pair_);
    // This only guides an on-screen keyboard. It does not filter typed or pasted text, and
    // validate() asks no more than that the phone is not blank.
    phone_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Top alignment keeps both inputs starting on one line when they sit side by side with
    // different heights, for example when just one shows an error.
    pairLayout_->addWidget(manager_, 1, Qt::AlignTop);
    pairLayout_->addWidget(phone_, 1, Qt::AlignTop);
    form->addWidget(pair_);

    address_ = field(QStringLiteral("branchAddressField"), QStringLiteral("e.g. 4522 Oakwood Dr, Austin, TX"), card);
    form->addWidget(fieldLabel(QStringLiteral("Street Address"), card));
    form->addWidget(address_);

    hours_ = field(QStringLiteral("branchHoursField"), kDefaultHours, card);
    hours_->setHelper(QStringLiteral("e.g. 08:00 \u2013 20:00. Leave blank for default hours."));
    form->addSpacing(12);
    form->addWidget(fieldLabel(QStringLiteral("Operating Hours"), card));
    form->addWidget(hours_);

    failure_ = new QLabel(card);
    failure_->setObjectName(QStringLiteral("branchFormFailure"));
    failure_->setWordWrap(true);
    failure_->setStyleSheet(QStringLiteral("color: #BA1A1A; font-size: 13px;"));
    // Hidden until save() has a reason to show; failureText() relies on this state.
    failure_->hide();
    form->addWidget(failure_);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_ = new PhoneButton(QStringLiteral("Cancel"), PhoneButton::Kind::Text, card);
    cancel_->setObjectName(QStringLiteral("branchFormCancel"));
    // Leaves at once and drops what was typed, without asking. The navigator is looked up at the
    // tap because the view may not be inside one when it is built.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (auto *nav = PhoneNavigator::of(this)) nav->pop();
    });
    save_ = new PhoneButton((edit ? QStringLiteral("Save Changes") : QStringLiteral("Save Branch")) + QStringLiteral("  ") +
                                glyph(kSaveGlyph),
                            PhoneButton::Kind::Filled, card);
    save_->setObjectName(QStringLiteral("branchFormSave"));
    save_->setMinimumHeight(48);
    // save() is a static coroutine, so it gets a QPointer to the view instead of relying on this.
    connect(save_, &QPushButton::clicked, this,
            [this] { fireAndForget(save(QPointer<AddBranchView>(this)), QStringLiteral("Saving a branch")); });
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    form->addSpacing(8);
    form->addLayout(buttons);
    col->addWidget(card);
    if (!edit) col->addWidget(new BranchNoteCard(column));
    col->addStretch(1);

    // Fills the inputs from the original. Only these five values can be changed here; build()
    // carries the others over untouched.
    if (edit) {
        name_->edit()->setText(original_->name);
        manager_->edit()->setText(original_->manager);
        phone_->edit()->setText(original_->phone);
        address_->edit()->setText(original_->address);
        hours_->edit()->setText(original_->operatingHours);
    }
}

bool AddBranchView::sideBySide() const { return pairLayout_->direction() == QBoxLayout::LeftToRight; }

// Uses isHidden(), which reflects the label's own hide() and show(). isVisible() would also be
// false while the whole form is off screen and would then lose a real message. An old text may
// remain in the hidden label, hence the check.
QString AddBranchView::failureText() const { return failure_->isHidden() ? QString() : failure_->text(); }

bool AddBranchView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == scroll_ && event->type() == QEvent::Resize) {
        // The form's width as laid out without a scroll bar: the column less the card's
        // padding, so that the choice does not flip when the bar comes and goes.
        const int form = std::min(kColumn, scroll_->width() - 2 * kMargin) - 2 * kCardPadding - 2;
        const bool wide = form >= kSideBySide;
        pairLayout_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        pairLayout_->setSpacing(wide ? 16 : 20);
    }
    // The resize is observed, not consumed: the scroll area still has to lay out its content.
    return QWidget::eventFilter(watched, event);
}

// Runs every required check even after one has failed, so the user sees all missing fields at
// once. Each check also clears the error left by an earlier attempt.
bool AddBranchView::validate() {
    bool ok = true;
    auto require = [&ok](PhoneTextField *f, const QString &message) {
        // Trimmed as in build(), so a field holding only spaces counts as empty and cannot be
        // stored as blank.
        const bool empty = f->text().trimmed().isEmpty();
        f->setError(empty ? std::optional(message) : std::nullopt);
        if (empty) ok = false;
    };
    require(name_, QStringLiteral("Please enter the branch name"));
    // At this point ok speaks for the name alone, so the length is checked only when there is a
    // name. Moved below the other checks, it would be skipped whenever, say, the phone was
    // missing.
    if (ok && nameTooLong(name_->text().trimmed())) {
        name_->setError(nameTooLongHint());
        ok = false;
    }
    require(manager_, QStringLiteral("Branch manager is required"));
    require(phone_, QStringLiteral("Phone number is required"));
    require(address_, QStringLiteral("Street address is required"));
    return ok;
}

// Expects validate() to have passed, as it does not check the required fields again. It changes
// nothing in the form.
Branch AddBranchView::build() const {
    const QString hours = hours_->text().trimmed();
    Branch b;
    if (editing()) {
        // Starts from the whole original, so id, status, joined date and the figures survive an
        // edit.
        b = *original_;
    } else {
        // A new branch starts pending with every figure at zero. The joined date is today in local
        // time, kept as display text, not as a date.
        b.id = generateBranchId();
        b.status = BranchStatus::pending;
        b.joinedDate = todayLabel(Clock::now().toLocalTime().date());
        b.capacity = 0;
        b.openOrders = 0;
        b.staffCount = 0;
        b.revenueToday = 0.0;
        b.utilization = 0;
    }
    b.name = name_->text().trimmed();
    b.manager = manager_->text().trimmed();
    b.phone = phone_->text().trimmed();
    b.address = address_->text().trimmed();
    // Blank hours become the default here for an edit too, so clearing the field resets the hours.
    b.operatingHours = hours.isEmpty() ? kDefaultHours : hours;
    return b;
}

// There is no co_await in the body, so the checks, the write and the flag changes run in one go,
// with no other tap handled in between.
QCoro::Task<void> AddBranchView::save(QPointer<AddBranchView> self) {
    // From the first valid tap until the form closes the button does nothing more: a
    // second tap would open the branch twice.
    if (!self || self->saving_ || self->saved_) co_return;
    // Comes before the owner check, so someone who is not the owner sees the field errors first
    // and the refusal only once the form is complete.
    if (!self->validate()) co_return;
    if (!AppData::isOwner()) {
        self->failure_->setText(kOwnerOnly);
        self->failure_->show();
        co_return;
    }
    self->failure_->hide();
    self->saving_ = true;
    self->save_->setBusy(true, QStringLiteral("Saving..."));
    // Built once and reused for the lookup, the write and the message, because each build() of a
    // new branch asks for another id.
    const Branch branch = self->build();
    if (self->editing() && !AppData::branches().byId(branch.id)) {
        // The repository would ignore the update: say so rather than "Branch updated".
        self->saving_ = false;
        self->save_->setBusy(false);
        // Here saved_ means that the form takes no more taps, not that something was written.
        // There is no pause either: finish() closes the form straight away.
        self->saved_ = true;
        self->save_->setEnabled(false);
        self->finish(branch.name + QStringLiteral(" is not among the branches saved on this device. Nothing was changed."));
        co_return;
    }
    if (self->editing()) AppData::branches().update(branch);
    else AppData::branches().add(branch);
    // showSaved() sets saved_ before control returns to the event loop, so the guard at the top
    // never lapses.
    self->saving_ = false;
    self->save_->setBusy(false);
    self->showSaved(self->editing() ? QStringLiteral("Branch updated")
                                    : branch.name + QStringLiteral(" has been submitted for approval"));
    co_return;
}

void AddBranchView::showSaved(const QString &message) {
    saved_ = true;
    save_->setText(glyph(phoneGlyphs::kCheck) + QStringLiteral("  Saved"));
    // The rule names the disabled state as well, because the button is disabled on the next line
    // and should stay green.
    save_->setStyleSheet(QStringLiteral("QPushButton, QPushButton:disabled { background: #2E7D32; color: white; }"));
    save_->setEnabled(false);
    QPointer<AddBranchView> self(this);
    // With this as its context, the timer's callback is dropped if the view is destroyed during
    // the pause. The message is captured by value because the caller's string is gone by then.
    QTimer::singleShot(PhoneTimings::current().closePause, this, [self, message] {
        if (self) self->finish(message);
    });
}

void AddBranchView::finish(const QString &message) {
    PhoneNavigator *nav = PhoneNavigator::of(this);
    // The message is hosted by the navigator because this page is about to leave the screen.
    // Chosen before the pop, so nothing of this object is needed afterwards.
    QWidget *host = nav ? static_cast<QWidget *>(nav) : this;
    // The user may have left or opened another page during the pause; popping without this check
    // would close the wrong page.
    if (nav && nav->currentPage() == this) nav->pop();
    SnackBar::show(host, message);
}

} // namespace corvela
