// The shop colours: the contrast rule, the picker, and the owner's apply against the
// fake server, changes from another device, and the staff's read-only view.

#include "settings_fixture.h"

#include "core/errors.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/views/appearance_status_card.h"
#include "features/settings/views/appearance_view.h"
#include "features/settings/views/colour_picker_sheet.h"
#include "features/settings/views/colour_row.h"
#include "features/settings/views/palette_card.h"
#include "features/settings/views/palette_preview.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_text_field.h"
#include "ui/main_app_colors.h"

#include <QPushButton>

using namespace corvela;
using namespace corvela::test;

namespace {

// Checks the colour rule on bare palettes first, then drives the appearance screen as owner and as
// staff at both phone widths. The view holds a draft that cards and the picker change; applying it
// checks the contrast, saves on the device and queues an operation for the server, whose answer
// comes back with a revision. The number of queued appearance operations is how the tests tell a
// mere draft from a saved change. Changes from elsewhere must never silently replace a draft being
// edited.
const QString kActionMessage =
    QStringLiteral("Choose darker action and panel colors so text stays readable on cream surfaces.");
// Both messages are compared word for word, with the exception and with the text on screen, so a
// change of wording in the app has to be made here too.
const QString kHighlightMessage = QStringLiteral("Choose a lighter highlight that stands out from the panel color.");

// Turns the exception from validation into a value that a table can compare: no value means the
// palette passed. Other kinds of exception are not caught and fail the test.
std::optional<QString> problemOf(const ShopAppearance &palette) {
    try {
        palette.validate();
    } catch (const ArgumentError &e) {
        return e.message();
    }
    return std::nullopt;
}

ShopAppearance preset(const QString &id) {
    for (const auto &[label, palette] : ShopAppearance::presets())
        if (palette.presetId == id) return palette;
    return ShopAppearance::defaultAppearance();
}

TEST(ShopColoursRule, PresetsPassAndUnreadableColoursAreRefused) {
    for (const auto &[label, palette] : ShopAppearance::presets())
        EXPECT_EQ(problemOf(palette), std::nullopt) << label.toStdString();
    // The forest action colour on cream comes out at about 4.51, just above the 4.5 that WCAG asks
    // for normal text, so a small change to either colour or to the formula shows up here.
    const double forest = ShopAppearance::contrast(ShopAppearance::color(QStringLiteral("#B84E2F")),
                                                   ShopAppearance::color(QStringLiteral("#F6F2EB")));
    EXPECT_NEAR(forest, 4.51, 0.01);

    const ShopAppearance forestPalette = ShopAppearance::defaultAppearance();
    // #767676 reads on white but not on cream: picking it over "Black & white" makes the
    // palette custom, measured against cream.
    ShopAppearance greyOnMono = preset(QStringLiteral("mono"));
    // Writing the field directly keeps the preset id "mono", so the grey is measured against
    // white, where it reaches about 4.54. Through copyWith() the palette becomes custom and is
    // measured against cream, where the same grey gets about 4.07 and is refused.
    greyOnMono.primaryColor = QStringLiteral("#767676");
    // An empty problem means the palette must pass. In copyWith() the first argument is the
    // primary colour and the third the highlight; an empty optional leaves a colour as it was.
    const struct {
        const char *name;
        ShopAppearance palette;
        std::optional<QString> problem;
    } cases[] = {
        {"light primary", forestPalette.copyWith(QStringLiteral("#F5C8AE")), kActionMessage},
        {"dark highlight on the panel", forestPalette.copyWith(std::nullopt, std::nullopt, QStringLiteral("#B84E2F")),
         kHighlightMessage},
        {"grey on the white preset", greyOnMono, std::nullopt},
        {"grey picked over black & white",
         preset(QStringLiteral("mono")).copyWith(QStringLiteral("#767676")), kActionMessage},
    };
    for (const auto &c : cases) EXPECT_EQ(problemOf(c.palette), c.problem) << c.name;
    // Changing one colour is enough to lose the preset's id, and with it the preset's own
    // background for the contrast check.
    EXPECT_EQ(preset(QStringLiteral("mono")).copyWith(QStringLiteral("#767676")).presetId, QStringLiteral("custom"));
}

class AppearanceTest : public SettingsScreenTest {
protected:
    AppearanceView *openAppearance() { return openRoute<AppearanceView>(paths::kAppearance); }
    // Looked up afresh on each call, never stored, because the sheet comes and goes; a null result
    // is how the tests see that it has closed.
    ColourPickerSheet *picker() { return window->findChild<ColourPickerSheet *>(); }
    // Sends real key presses so that the field handles the text as it would a person's typing. The
    // old text is selected and deleted first, and the picker must already be open.
    void typeHex(const QString &text) {
        QLineEdit *edit = picker()->field()->edit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Reads the page on show at the moment of the call, so after an apply it reports home's
    // colours and not those of the appearance screen.
    QColor shownAction() { return MainAppColors::of(nav()->currentPage()).kPrimaryColor(); }
};

TEST_P(AppearanceTest, ThePickerTakesSixHexDigitsAndUpperCasesThem) {
    auto *view = openAppearance();
    ASSERT_NE(view, nullptr);
    click(view->customButton());
    ASSERT_TRUE(view->customEditorOpen());
    EXPECT_TRUE(view->colourRow(QStringLiteral("Primary"))->isVisibleTo(view));

    click(view->colourRow(QStringLiteral("Primary")));
    ASSERT_TRUE(waitUntil([&] { return picker() && picker()->isVisible(); }));
    EXPECT_EQ(picker()->field()->text(), QStringLiteral("#B84E2F"));
    // Each text breaks the format in one way: the first lacks the #, the second has five digits.
    for (const char *refused : {"B84E2F", "#B84E2"}) {
        typeHex(QString::fromLatin1(refused));
        click(picker()->useButton());
        EXPECT_EQ(picker()->field()->error(), std::optional<QString>(QStringLiteral("Enter # followed by six hex digits.")))
            << refused;
        // The sample falls back to the forest action colour.
        EXPECT_EQ(picker()->sample(), QColor(QStringLiteral("#B84E2F"))) << refused;
    }
    // A swatch fills the field and clears the message.
    auto *swatch = picker()->findChild<QAbstractButton *>(QStringLiteral("swatch-8F445E"));
    ASSERT_NE(swatch, nullptr);
    click(swatch);
    EXPECT_EQ(picker()->field()->text(), QStringLiteral("#8F445E"));
    EXPECT_EQ(picker()->field()->error(), std::nullopt);
    // Typed in lower case on purpose: the draft below must hold #3B5266.
    typeHex(QStringLiteral("#3b5266"));
    grab(QStringLiteral("appearance-picker"));
    click(picker()->useButton());
    // Waited for, since the picker's answer reaches the draft through the event loop after the
    // click.
    ASSERT_TRUE(waitUntil([&] { return view->draft().primaryColor == QStringLiteral("#3B5266"); }));
    EXPECT_EQ(view->draft().presetId, QStringLiteral("custom"));
    EXPECT_TRUE(view->edited());
    // No card is marked for a custom palette.
    for (const auto &[label, palette] : ShopAppearance::presets())
        EXPECT_FALSE(view->paletteCard(palette.presetId)->selected()) << label.toStdString();

    // Dismissed: nothing changes.
    click(view->colourRow(QStringLiteral("Highlight")));
    ASSERT_TRUE(waitUntil([&] { return picker() && picker()->isVisible(); }));
    // A well-formed colour, so it is the Escape key that keeps it out of the draft and not the
    // format check.
    typeHex(QStringLiteral("#000000"));
    QTest::keyClick(picker(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !picker(); }));
    EXPECT_EQ(view->draft().highlightColor, QStringLiteral("#F5C8AE"));
    // Picking a colour changed the draft, but nothing was applied, so nothing may be queued.
    EXPECT_EQ(opsOf(QStringLiteral("appearance")), 0);
}

TEST_P(AppearanceTest, TheOwnersColoursRecolourThePhoneAndReachTheServer) {
    auto *view = openAppearance();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->subtitle(), QStringLiteral("Choose the look your whole team will see."));
    EXPECT_TRUE(view->paletteCard(QStringLiteral("forest"))->selected());
    grab(QStringLiteral("appearance"));

    click(view->paletteCard(QStringLiteral("rose")));
    EXPECT_TRUE(view->paletteCard(QStringLiteral("rose"))->selected());
    EXPECT_FALSE(view->paletteCard(QStringLiteral("forest"))->selected());
    // The preview shows the draft, not the colours in force.
    click(view->previewButton());
    ASSERT_NE(view->openPreview(), nullptr);
    // The preview already has the rose action colour #8F445E while the page behind it keeps
    // forest's #B84E2F: two palettes are live at once and must not mix.
    EXPECT_EQ(MainAppColors::of(view->openPreview()->page()).kPrimaryColor(), QColor(QStringLiteral("#8F445E")));
    EXPECT_EQ(shownAction(), QColor(QStringLiteral("#B84E2F")));
    grab(QStringLiteral("appearance-preview"));
    ASSERT_NE(view->openPreview()->applyButton(), nullptr);
    click(view->openPreview()->applyButton());

    ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/home"); }));
    SnackBar *bar = waitForSnackBar(nav());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), QStringLiteral("Colors saved. They will sync to your shop when online."));
    // The device's own copy is right without waiting for the server, which is what lets the
    // message promise a later sync.
    EXPECT_EQ(AppData::appearance().appearance()->presetId, QStringLiteral("rose"));
    EXPECT_TRUE(waitUntil([&] { return shownAction() == QColor(QStringLiteral("#8F445E")); }));
    // The default given to value() yields an empty string while the server's palette has no such
    // key, so polling simply goes on.
    EXPECT_TRUE(waitPatiently([&] { return shop().appearance.value("presetId", std::string()) == "rose"; }));
    // The operation must also leave the queue once the server has it, or the same colours would be
    // sent again.
    EXPECT_TRUE(waitPatiently([&] { return opsOf(QStringLiteral("appearance")) == 0; }));
    // The server's answer moved the palette to its revision.
    EXPECT_TRUE(waitUntil([&] { return AppData::appearance().appearance()->revision >= 1; }));
}

TEST_P(AppearanceTest, UnreadableColoursAreRefusedAndRestoreDefaultsSavesNothing) {
    auto *view = openAppearance();
    ASSERT_NE(view, nullptr);
    click(view->customButton());
    click(view->colourRow(QStringLiteral("Highlight")));
    ASSERT_TRUE(waitUntil([&] { return picker() && picker()->isVisible(); }));
    typeHex(QStringLiteral("#B84E2F"));
    // The picker takes #B84E2F because its format is right. Contrast is judged on apply, when the
    // whole palette is known.
    click(picker()->useButton());
    ASSERT_TRUE(waitUntil([&] { return view->draft().highlightColor == QStringLiteral("#B84E2F"); }));
    click(view->applyButton());
    // Waits for both conditions, so the checks below see the screen after the attempt has ended
    // and not halfway through it.
    ASSERT_TRUE(waitUntil([&] { return view->errorText().has_value() && !view->saving(); }));
    EXPECT_EQ(view->errorText(), std::optional<QString>(kHighlightMessage));
    EXPECT_EQ(opsOf(QStringLiteral("appearance")), 0);
    EXPECT_EQ(path(), QStringLiteral("/appearance"));
    grab(QStringLiteral("appearance-custom-refused"));

    click(view->paletteCard(QStringLiteral("honey")));
    EXPECT_FALSE(view->customEditorOpen());
    click(view->restoreButton());
    EXPECT_EQ(view->draft(), ShopAppearance::defaultAppearance());
    // Restoring fills the draft with the default palette and still counts as an edit, because it
    // takes effect after an apply and not before.
    EXPECT_TRUE(view->edited());
    EXPECT_EQ(opsOf(QStringLiteral("appearance")), 0);
}

TEST_P(AppearanceTest, ColoursChangedOnAnotherDeviceWarnTheEditingOwner) {
    auto *view = openAppearance();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->statusCard()->title(), QStringLiteral("Using saved shop colors"));
    // This unsaved choice is what makes the coming change a conflict; the reload button must stay
    // hidden until the conflict is found.
    click(view->paletteCard(QStringLiteral("slate")));
    EXPECT_FALSE(view->reloadButton()->isVisibleTo(view));

    // Another device saved honey on the server meanwhile.
    Json honey = preset(QStringLiteral("honey")).toJson();
    honey["revision"] = 4;
    // Written straight into the fake server's store, so the phone knows nothing of it until the
    // refresh below asks.
    shop().appearance = honey;
    click(view->statusCard()->refreshButton());
    ASSERT_TRUE(waitUntil([&] { return view->errorText().has_value(); }));
    EXPECT_EQ(view->errorText(),
              std::optional<QString>(QStringLiteral(
                  "Shop colors changed on another device. Reload the shared colors before editing again.")));
    EXPECT_TRUE(waitUntil([&] { return view->statusCard()->title() == QStringLiteral("Shop colors synced"); }));
    EXPECT_TRUE(view->statusCard()->subtitle().startsWith(QStringLiteral("Last checked: ")));
    // The draft is kept, and apply stays available.
    EXPECT_EQ(view->draft().presetId, QStringLiteral("slate"));
    EXPECT_TRUE(view->reloadButton()->isVisibleTo(view));
    EXPECT_TRUE(view->applyButton()->isEnabled());
    grab(QStringLiteral("appearance-conflict"));

    click(view->reloadButton());
    EXPECT_EQ(view->draft().presetId, QStringLiteral("honey"));
    // The reload brings the revision along with the colours, so the next edit starts from the
    // server's revision 4.
    EXPECT_EQ(view->draft().revision, 4);
    EXPECT_FALSE(view->edited());
    EXPECT_EQ(view->errorText(), std::nullopt);
    EXPECT_FALSE(view->reloadButton()->isVisibleTo(view));
}

// The counterpart of the conflict test: a newer palette also arrives during an edit, but as the
// answer to this device's own operation, so no warning may appear.
TEST_P(AppearanceTest, TheServersAnswerToOwnChangeMovesTheDraftSilently) {
    auto *view = openAppearance();
    ASSERT_NE(view, nullptr);
    click(view->paletteCard(QStringLiteral("sage")));
    // The sync engine stores the server's answer to this device's own queued change.
    ShopAppearance answered = preset(QStringLiteral("rose")).atRevision(2);
    runTask(AppData::appearance().save(answered, false, QStringLiteral("op-own")));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->draft().presetId, QStringLiteral("sage"));
    EXPECT_EQ(view->draft().revision, 2);
    EXPECT_EQ(view->errorText(), std::nullopt);
}

TEST_P(AppearanceTest, StaffSeeTheColoursReadOnly) {
    // The role is changed before the screen opens, so the view is built for staff from the start.
    becomeStaff();
    auto *view = openAppearance();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->subtitle(), QStringLiteral("Your shop owner chooses the colors for the team."));
    // For staff the apply and restore buttons are absent, not disabled, so code that uses these
    // pointers has to allow for null.
    EXPECT_EQ(view->applyButton(), nullptr);
    EXPECT_EQ(view->restoreButton(), nullptr);
    EXPECT_FALSE(view->customButton()->isEnabled());
    // The card can still be clicked, but the click must leave the draft at forest.
    click(view->paletteCard(QStringLiteral("rose")));
    EXPECT_EQ(view->draft().presetId, QStringLiteral("forest"));
    EXPECT_FALSE(view->edited());
    grab(QStringLiteral("appearance-staff"));
    // Staff may still look at the preview; it just has no apply button.
    click(view->previewButton());
    ASSERT_NE(view->openPreview(), nullptr);
    EXPECT_EQ(view->openPreview()->applyButton(), nullptr);
}

// No name generator is given, so the two sizes are told apart by index, 0 for the small phone and
// 1 for the wide one.
INSTANTIATE_TEST_SUITE_P(Phones, AppearanceTest, ::testing::Values(kPhoneSmall, kPhoneWide));

} // namespace
