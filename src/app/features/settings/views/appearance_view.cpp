/*
 * Lets the owner try out shop colors on a local draft and save them for the team, while staff can
 * only look. Presets, the color picker and the restore button all go through setDraft(), which
 * marks the draft as edited and calls redraw(), where the widgets are brought in line with the
 * members. The draft carries the revision it was based on, and remoteChanged() compares that with
 * the stored one to tell a clash from an update it can simply follow. Picking and saving are
 * coroutines that hold the view through a QPointer, because it may be destroyed while they wait.
 */
#include "features/settings/views/appearance_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/errors.h"
#include "core/sync/op_log_sync.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/views/appearance_status_card.h"
#include "features/settings/views/colour_picker_sheet.h"
#include "features/settings/views/colour_row.h"
#include "features/settings/views/palette_card.h"
#include "features/settings/views/palette_preview.h"
#include "features/settings/views/settings_section_card.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/snack_bar.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvela {

namespace {

// Set by remoteChanged() when the stored revision has moved under an edited draft. In that state
// redraw() also shows the reload button, which is the way out the text refers to.
const QString kConflict =
    QStringLiteral("Shop colors changed on another device. Reload the shared colors before editing again.");

struct ColourSlot {
    const char *name;
    const char *purpose;
};
// The position in this table is the slot number used by slotHex(), pickColour() and the rows, so
// the order here must match theirs: 0 primary, 1 secondary, 2 highlight.
constexpr ColourSlot kSlots[] = {
    {"Primary", "Buttons & main actions"},
    {"Secondary", "Panels & navigation"},
    {"Highlight", "Selections & accents"},
};

// Any value other than 0 or 1 yields the highlight color, so callers must pass a slot from 0 to 2.
QString slotHex(const ShopAppearance &palette, int which) {
    switch (which) {
    case 0: return palette.primaryColor;
    case 1: return palette.secondaryColor;
    default: return palette.highlightColor;
    }
}

} // namespace

// Builds the widgets once; later changes go through redraw(). The stored appearance is
// dereferenced for the first draft, so it must already be loaded when the view is created.
AppearanceView::AppearanceView(QWidget *parent)
    : SettingsScaffold(QStringLiteral("Appearance"), nullptr, parent), draft_(*AppData::appearance().appearance()) {
    setObjectName(QStringLiteral("AppearanceView"));
    const bool owner = AppData::isOwner();
    QVBoxLayout *col = scrollingBody(QStringLiteral("appearanceScroll"), 640, 14);
    QWidget *content = col->parentWidget();

    status_ = new AppearanceStatusCard(content);
    col->addWidget(status_);
    reload_ = new PhoneButton(QStringLiteral("Reload shared colors"), PhoneButton::Kind::Text, content);
    reload_->setObjectName(QStringLiteral("reloadColours"));
    // Drops the local edits for the stored colors. The error is cleared first because setDraft()
    // redraws at once, and with edited set to false the button hides itself and the view follows
    // remote changes again.
    connect(reload_, &QPushButton::clicked, this, [this] {
        error_.reset();
        setDraft(*AppData::appearance().appearance(), false);
    });
    col->addWidget(reload_, 0, Qt::AlignLeft);

    auto *heading = new QLabel(QStringLiteral("Your shop.\nYour colors."), content);
    heading->setObjectName(QStringLiteral("appearanceHeading"));
    heading->setFont(phoneFont(28, 800));
    col->addWidget(heading);
    subtitle_ = new QLabel(owner ? QStringLiteral("Choose the look your whole team will see.")
                                 : QStringLiteral("Your shop owner chooses the colors for the team."),
                           content);
    subtitle_->setObjectName(QStringLiteral("appearanceSubtitle"));
    subtitle_->setFont(phoneFont(14, 500));
    subtitle_->setWordWrap(true);
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    col->addWidget(subtitle_);

    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    int index = 0;
    for (const auto &[label, palette] : ShopAppearance::presets()) {
        auto *card = new PaletteCard(label, palette, content);
        // The click handler keeps its own copy of the preset, so it does not depend on the list
        // from presets() staying alive.
        const ShopAppearance preset = palette;
        connect(card, &QAbstractButton::clicked, this, [this, preset] { choose(preset); });
        // Two cards per row, filled left to right: index 5 lands in row 2, column 1.
        grid->addWidget(card, index / 2, index % 2);
        cards_ << card;
        ++index;
    }
    col->addLayout(grid);

    custom_ = new PhoneButton(glyph(0xE429) + QStringLiteral("  Create a custom palette"), PhoneButton::Kind::Outlined,
                              content);
    custom_->setObjectName(QStringLiteral("customPalette"));
    custom_->setText(QStringLiteral("Create a custom palette"));
    // Only opens or closes the editor; the draft and its edited flag stay as they are.
    connect(custom_, &QPushButton::clicked, this, [this] {
        customOpen_ = !customOpen_;
        redraw();
    });
    col->addWidget(custom_);

    QList<QWidget *> rowWidgets;
    // The handler captures i by value, so each row keeps its own slot number after the loop ends.
    for (int i = 0; i < 3; ++i) {
        auto *row = new ColourRow(QString::fromLatin1(kSlots[i].name), QString::fromLatin1(kSlots[i].purpose));
        connect(row, &QAbstractButton::clicked, this, [this, i] {
            fireAndForget(pickColour(QPointer<AppearanceView>(this), i), QStringLiteral("Picking a colour"));
        });
        rows_ << row;
        rowWidgets << row;
    }
    customEditor_ = new SettingsSectionCard(QStringLiteral("CUSTOM PALETTE"), rowWidgets, content);
    customEditor_->setObjectName(QStringLiteral("customEditor"));
    col->addWidget(customEditor_);

    preview_ = new PhoneButton(QStringLiteral("Preview in the app"), PhoneButton::Kind::Outlined, content);
    preview_->setObjectName(QStringLiteral("previewPalette"));
    connect(preview_, &QPushButton::clicked, this, &AppearanceView::showPreview);
    col->addWidget(preview_);

    auto *note = new QLabel(QStringLiteral("Order statuses and alerts keep their meaning. Text colors adjust for readability."),
                            content);
    note->setFont(phoneFont(12, 500));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    col->addWidget(note);

    errorLabel_ = new QLabel(content);
    errorLabel_->setObjectName(QStringLiteral("appearanceError"));
    errorLabel_->setFont(phoneFont(14, 600));
    errorLabel_->setWordWrap(true);
    errorLabel_->setStyleSheet(QStringLiteral("color: #BA1A1A;"));
    col->addWidget(errorLabel_);

    // Staff get neither button, so apply_ and restore_ stay null for them and need a check before
    // use.
    if (owner) {
        apply_ = new PhoneButton(QStringLiteral("Apply to this shop"), PhoneButton::Kind::Filled, content);
        apply_->setObjectName(QStringLiteral("applyColours"));
        connect(apply_, &QPushButton::clicked, this, &AppearanceView::apply);
        col->addWidget(apply_);
        restore_ = new PhoneButton(QStringLiteral("Restore defaults"), PhoneButton::Kind::Text, content);
        restore_->setObjectName(QStringLiteral("restoreColours"));
        connect(restore_, &QPushButton::clicked, this, [this] {
            customOpen_ = false;
            // The defaults take over the draft's revision instead of bringing their own, so the
            // comparison with the stored revision still tells what the edit was based on. This
            // only changes the draft; nothing is saved until apply().
            setDraft(ShopAppearance::defaultAppearance().atRevision(draft_.revision), true);
        });
        col->addWidget(restore_);
    }
    col->addStretch(1);

    connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, &AppearanceView::remoteChanged);
    redraw();
}

// Returns null when no built-in palette has this id.
PaletteCard *AppearanceView::paletteCard(const QString &presetId) const {
    for (PaletteCard *card : cards_)
        if (card->palette().presetId == presetId) return card;
    return nullptr;
}

ColourRow *AppearanceView::colourRow(const QString &name) const {
    for (ColourRow *row : rows_)
        if (row->name() == name) return row;
    return nullptr;
}

QString AppearanceView::subtitle() const { return subtitle_->text(); }

// Replaces the draft and its edited flag together. Pass true for a user's change, so that
// remoteChanged() will not overwrite it, and false when the draft equals the stored colors.
void AppearanceView::setDraft(const ShopAppearance &draft, bool edited) {
    draft_ = draft;
    edited_ = edited;
    redraw();
}

// Derives the widgets' state from the members and changes none of them, so it can be called after
// any change. Code that sets saving_, error_, customOpen_ or draft_ must call it afterwards, or
// the screen stays behind.
void AppearanceView::redraw() {
    const bool owner = AppData::isOwner();
    const bool canEdit = owner && !saving_;
    // Offered only when there are edits to lose and the stored colors have moved on. A draft at
    // revision 4 with 5 stored shows it; an unedited draft never does.
    reload_->setVisible(edited_ && draft_.revision != AppData::appearance().appearance()->revision);
    for (PaletteCard *card : cards_) {
        card->setSelected(card->palette().presetId == draft_.presetId);
        card->setEnabled(canEdit);
    }
    custom_->setEnabled(canEdit);
    customEditor_->setVisible(customOpen_);
    for (int i = 0; i < rows_.size(); ++i) {
        rows_[i]->setHex(slotHex(draft_, i));
        // Ownership is not tested here because the editor around these rows opens only through
        // custom_, which is disabled for staff.
        rows_[i]->setEnabled(!saving_);
    }
    preview_->setEnabled(!saving_);
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    // apply_ and restore_ are created together, so one check covers both.
    if (apply_) {
        apply_->setBusy(saving_, QStringLiteral("Saving…"));
        apply_->setEnabled(!saving_);
        restore_->setEnabled(!saving_);
    }
}

// Repeats the test behind the cards' enabled state, then swaps in the preset's colors under the
// current draft's revision. The custom editor closes in the same redraw.
void AppearanceView::choose(const ShopAppearance &preset) {
    if (!AppData::isOwner() || saving_) return;
    customOpen_ = false;
    setDraft(preset.atRevision(draft_.revision), true);
}

// Called for each revisionChanged signal, whether or not the colors were what changed. An unedited
// draft follows the store, and an edited one keeps its colors.
void AppearanceView::remoteChanged() {
    // While a save is running the draft must stay put; runApply() redraws when it finishes.
    if (saving_) return;
    const ShopAppearance &stored = *AppData::appearance().appearance();
    if (!edited_) {
        draft_ = stored;
    } else if (draft_.revision != stored.revision) {
        // With a draft at revision 4 and 5 stored, an acknowledged own change moves the draft to 5
        // and hides the reload button. Otherwise the draft stays at 4 and the conflict is shown.
        if (AppData::appearance().lastChangeAcknowledged()) {
            // The server's answer to this device's own change: keep the colours.
            draft_ = draft_.atRevision(stored.revision);
            error_.reset();
        } else {
            error_ = kConflict;
        }
    }
    redraw();
}

// Static, with the view passed as a QPointer, because the view can be destroyed while the sheet is
// open; self is therefore tested again after the wait. A cancelled pick changes nothing.
QCoro::Task<void> AppearanceView::pickColour(QPointer<AppearanceView> self, int which) {
    if (!self || self->saving_) co_return;
    const QString name = QString::fromLatin1(kSlots[which].name);
    const QString current = slotHex(self->draft_, which);
    const std::optional<QString> chosen = co_await ColourPickerSheet::pick(self, name, current);
    if (!self || !chosen) co_return;
    // Reads the draft again after the wait instead of using an earlier copy, so the pick is added
    // to whatever the draft holds now. Only the argument for the picked slot carries a color.
    const ShopAppearance next = which == 0   ? self->draft_.copyWith(*chosen)
                                : which == 1 ? self->draft_.copyWith(std::nullopt, *chosen)
                                             : self->draft_.copyWith(std::nullopt, std::nullopt, *chosen);
    self->setDraft(next, true);
}

void AppearanceView::showPreview() {
    if (saving_) return;
    // Stays empty for staff, so the preview receives no way to apply. For the owner it holds a
    // QPointer, which makes a late call harmless once this view is gone.
    std::function<void()> applyLater;
    if (AppData::isOwner()) applyLater = [self = QPointer<AppearanceView>(this)] {
        if (self) self->apply();
    };
    previewPage_ = new PalettePreview(this, draft_, applyLater);
}

void AppearanceView::apply() {
    fireAndForget(runApply(QPointer<AppearanceView>(this)), QStringLiteral("Saving the shop colors"));
}

// Saves the draft and leaves the page on success; on failure the page stays open with the draft
// intact. The saving_ check at the top stops a second save, for instance from the preview, while
// one is running.
QCoro::Task<void> AppearanceView::runApply(QPointer<AppearanceView> self) {
    if (!self || self->saving_ || !AppData::isOwner()) co_return;
    self->saving_ = true;
    self->error_.reset();
    self->redraw();
    // A copy, so that validation and saving work on one fixed value even if the view goes away
    // meanwhile.
    const ShopAppearance draft = self->draft_;
    // Carries a failure out of the handlers, so the view is touched only after the check that it
    // still exists.
    std::optional<QString> problem;
    try {
        draft.validate();
        co_await AppData::appearance().save(draft);
        // Not waited for: the save counts as done before the change reaches the server, as the
        // message to the user says.
        OpLogSync::requestDrain();
    } catch (const ArgumentError &e) {
        problem = e.message();
    } catch (...) {
        problem = QStringLiteral("Could not save your colors. Please try again.");
    }
    if (!self) co_return;
    self->saving_ = false;
    if (problem) {
        self->error_ = problem;
        self->redraw();
        co_return;
    }
    self->redraw();
    // The message is shown on the navigator because pop() takes this page away. Without a
    // navigator the page just stays open.
    if (auto *navigator = PhoneNavigator::of(self)) {
        SnackBar::show(navigator, QStringLiteral("Colors saved. They will sync to your shop when online."));
        navigator->pop();
    }
}

} // namespace corvela
