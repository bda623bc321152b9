/*
 * Tests the shift rules and the shop colours by working their controls and following each change
 * from the local repository through the operation log to the fake server, which has it only after
 * a drain. Stored values are put in place before the page is opened, so a test that stores its own
 * opens the page again. A failing save is made with a database trigger that aborts inserts into
 * the log, which lets the tests check the message and the state left behind.
 */
#include "settings_fixture.h"

#include "desktop/controls/auto_suggest_box.h"
#include "desktop/controls/toggle_switch.h"
#include "desktop/pages/settings/colour_swatch.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

using namespace corvela;
using namespace corvela::test;

namespace {

class ShiftRulesTest : public SettingsTest {
protected:
    // Opens the page with nothing stored by the test. A test that needs stored settings saves them
    // and then repeats both opening steps.
    void SetUp() override {
        SettingsTest::SetUp();
        openPage();
        expand(QStringLiteral("shifts"));
    }
    // Steps the hour of a time picker with the arrow keys.
    void stepHours(const QString &name, int steps) {
        // The sign of steps picks the key: 12 presses Up twelve times, -3 presses Down three
        // times. Arrow keys change the current section, so the hour is selected each time; a test
        // may have left the minutes selected.
        auto *edit = find<QTimeEdit>(name);
        edit->setFocus();
        edit->setCurrentSection(QDateTimeEdit::HourSection);
        for (int i = 0; i < std::abs(steps); ++i) pressKey(edit, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
    }
    void saveRules() { click(find<QPushButton>(QStringLiteral("saveShiftRules"))); }
    // Writes through the repository and not the page. The log is expected to stay empty after it,
    // which the equal times test relies on.
    static void storeSettings(const AttendanceSettings &s) {
        runTask(AppData::attendanceSettings().save(s, false));
    }
};

// The defaults are shown but are not loaded settings, so saving must stop at the warning and leave
// the log empty. Otherwise they could replace rules the shop already has.
TEST_F(ShiftRulesTest, WithoutLoadedSettingsTheDefaultsShowAndSavingAsksToConnect) {
    EXPECT_EQ(find<QTimeEdit>(QStringLiteral("shiftStart"))->text(), "8:00 AM");
    EXPECT_EQ(find<QTimeEdit>(QStringLiteral("shiftEnd"))->text(), "5:00 PM");
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("timeZone"))->text(), "Africa/Accra");
    EXPECT_FALSE(find<desk::ToggleSwitch>(QStringLiteral("earlyReason"))->isChecked());
    saveRules();
    expectToast(QStringLiteral("Connect once to load the current settings before changing them."),
                desk::ToastSeverity::Warning);
    EXPECT_TRUE(ops().empty());
}

TEST_F(ShiftRulesTest, EqualTimesAreRefusedAndAnOvernightShiftReachesTheServer) {
    AttendanceSettings loaded;
    // Stored times are 24-hour text while the pickers show 12-hour text, so 18:00 has to appear as
    // 6:00 PM.
    loaded.shiftStart = QStringLiteral("09:30");
    loaded.shiftEnd = QStringLiteral("18:00");
    storeSettings(loaded);
    openPage();
    expand(QStringLiteral("shifts"));
    EXPECT_EQ(find<QTimeEdit>(QStringLiteral("shiftStart"))->text(), "9:30 AM");
    EXPECT_EQ(find<QTimeEdit>(QStringLiteral("shiftEnd"))->text(), "6:00 PM");

    stepHours(QStringLiteral("shiftEnd"), -9); // 9:00 AM
    find<QTimeEdit>(QStringLiteral("shiftEnd"))->setCurrentSection(QDateTimeEdit::MinuteSection);
    // Thirty single minutes take the end from 9:00 to 9:30 AM, the same as the start.
    for (int i = 0; i < 30; ++i) pressKey(find(QStringLiteral("shiftEnd")), Qt::Key_Up);
    // The refusal below proves nothing unless the two times are equal, so the test stops here if
    // they are not.
    ASSERT_EQ(find<QTimeEdit>(QStringLiteral("shiftEnd"))->text(), "9:30 AM");
    saveRules();
    expectToast(QStringLiteral("Shift start and end must be different."), desk::ToastSeverity::Error);
    EXPECT_TRUE(ops().empty());

    // Goes on from the refused values: 9:30 AM plus 12 hours is 9:30 PM, and 9:30 AM less 3 is
    // 6:30 AM. The end is now earlier on the clock than the start, which has to be accepted as a
    // shift past midnight.
    stepHours(QStringLiteral("shiftStart"), 12);  // 9:30 PM
    stepHours(QStringLiteral("shiftEnd"), -3);    // 6:30 AM
    // Typed text alone does not change the zone; picking a suggestion does.
    auto *zone = find<desk::AutoSuggestBox>(QStringLiteral("timeZone"));
    zone->setFocus();
    // Selects the zone already in the box so that the typed text replaces it.
    pressKey(zone, Qt::Key_A, Qt::ControlModifier);
    typeText(zone, QStringLiteral("Europe/Lond"));
    ASSERT_TRUE(waitUntil([&] { return zone->completer()->popup()->isVisible(); }));
    QWidget *popup = zone->completer()->popup();
    // The list takes the keys while it is open: Down moves to the first suggestion and Return
    // picks it.
    pressKey(popup, Qt::Key_Down);
    pressKey(popup, Qt::Key_Return);
    ASSERT_EQ(zone->chosen(), std::optional(QStringLiteral("Europe/London")));
    // Several labels in the area may share the name "help", so their texts are gathered and
    // searched for the one wanted.
    const QStringList helps = [&] {
        QStringList out;
        for (QLabel *l : find(QStringLiteral("shiftRulesArea"))->findChildren<QLabel *>(QStringLiteral("help")))
            out << l->text();
        return out;
    }();
    EXPECT_TRUE(helps.contains(QStringLiteral("Current: Europe/London"))) << helps.join("|").toStdString();
    click(find(QStringLiteral("earlyReason")));
    saveRules();
    expectToast(QStringLiteral("Shift rules saved. They apply from the next clock-in."));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("saveShiftRules"))->isEnabled());
    const AttendanceSettings saved = *AppData::attendanceSettings().settings();
    // The times go back to 24-hour text, 9:30 PM as 21:30 and 6:30 AM as 06:30.
    EXPECT_EQ(saved.shiftStart, std::optional(QStringLiteral("21:30")));
    EXPECT_EQ(saved.shiftEnd, std::optional(QStringLiteral("06:30")));
    EXPECT_EQ(saved.timeZone, "Europe/London");
    EXPECT_TRUE(saved.requireEarlyReason);
    // The change must be in the log before the drain, which is what carries it to the server's
    // record.
    ASSERT_EQ(lastOp().domain, QStringLiteral("attendanceSettings"));
    drain();
    EXPECT_EQ(shop().attendanceSettings["shiftStart"], "21:30");
    EXPECT_EQ(shop().attendanceSettings["timeZone"], "Europe/London");
}

TEST_F(ShiftRulesTest, AFailedWriteShowsItsTextAndFreesTheButton) {
    // Settings have to be stored first; without them saving would stop at the warning to connect
    // and never reach the failing write.
    storeSettings(AttendanceSettings{});
    openPage();
    expand(QStringLiteral("shifts"));
    // The trigger makes the insert of the log entry fail, and its text "disk full" has to come
    // through to the toast.
    sql(QStringLiteral("CREATE TRIGGER no_ops BEFORE INSERT ON op_log BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    saveRules();
    desk::InfoBar *toast = waitForAnyToast();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->title(), desk::toastTitle(desk::ToastSeverity::Error));
    EXPECT_TRUE(toast->message().contains(QStringLiteral("disk full"))) << toast->message().toStdString();
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("saveShiftRules"))->isEnabled());
    // The error toast is cleared before looking again, so a success message that follows the
    // failure would be found.
    clearToasts(60);
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("Shift rules saved. They apply from the next clock-in.")));
}

class ShopColoursTest : public SettingsTest {
protected:
    desk::ColourSwatch *swatch(const QString &id) { return find<desk::ColourSwatch>(QStringLiteral("swatch_") + id); }
    // Gathers the selected swatches of the whole window, so comparing with a single name also
    // proves that no second one is selected.
    QStringList selected() {
        QStringList out;
        for (auto *s : window_->findChildren<desk::ColourSwatch *>())
            if (s->isSelected()) out << s->objectName();
        return out;
    }
    // An unknown id gives a default-built appearance, not a failure, so callers must pass an id
    // that is among the presets.
    static ShopAppearance preset(const QString &id) {
        for (const auto &[label, p] : ShopAppearance::presets())
            if (p.presetId == id) return p;
        return {};
    }
};

TEST_F(ShopColoursTest, APressRecoloursTheWholeWindowAtOnceAndReachesTheServer) {
    openPage();
    expand(QStringLiteral("colours"));
    QStringList labels;
    for (auto *s : window_->findChildren<desk::ColourSwatch *>()) labels << s->text();
    EXPECT_EQ(labels, (QStringList{"Forest & apricot", "Charcoal & honey", "Plum & rose", "Espresso & sage",
                                   "Black & white", "Ash", "Graphite", "Slate"}));
    EXPECT_EQ(selected(), QStringList{"swatch_forest"});
    // Kept from before the press, because choosing a preset must leave the revision as it was.
    const std::int64_t revision = AppData::appearance().appearance()->revision;

    click(swatch(QStringLiteral("honey")));
    expectToast(QStringLiteral("Colours updated for everyone in the shop."));
    EXPECT_EQ(selected(), QStringList{"swatch_honey"});
    const ShopAppearance honey = preset(QStringLiteral("honey"));
    EXPECT_EQ(AppData::appearance().appearance()->presetId, "honey");
    EXPECT_EQ(AppData::appearance().appearance()->revision, revision);
    // Every control under the window paints with the new brand, the page's buttons too.
    EXPECT_EQ(Brand::of(find(QStringLiteral("saveProfile"))).primary, ShopAppearance::color(honey.primaryColor));
    auto *saveButton = find<QPushButton>(QStringLiteral("saveProfile"));
    const QImage face = saveButton->grab().toImage();
    // One pixel near the left edge at half height stands for the button's face. Comparing it with
    // the theme's accent checks what is painted, not just which brand is stored.
    const QColor middle = face.pixelColor(6, face.height() / 2);
    EXPECT_EQ(middle, desktopThemeAt(saveButton)->accent.normal) << middle.name().toStdString();

    QTest::qWait(50);
    EXPECT_TRUE(saveGrab(window_.get(), QStringLiteral(CORVELA_PICTURES_DIR "/settings/owner-colours-honey.png")));

    ASSERT_EQ(lastOp().domain, QStringLiteral("appearance"));
    drain();
    EXPECT_EQ(shop().appearance["presetId"], "honey");
    EXPECT_EQ(shop().appearance["primaryColor"], honey.primaryColor.toStdString());
}

TEST_F(ShopColoursTest, CustomColoursSelectNoSwatchAndAFailedWriteSaysSo) {
    // Changing a colour of the default appearance makes its preset id "custom", which no swatch
    // carries.
    const ShopAppearance custom = ShopAppearance::defaultAppearance().copyWith(QStringLiteral("#1E4D8C"));
    runTask(AppData::appearance().save(custom, false));
    openPage();
    expand(QStringLiteral("colours"));
    EXPECT_TRUE(selected().isEmpty());

    sql(QStringLiteral("CREATE TRIGGER no_ops BEFORE INSERT ON op_log BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    click(swatch(QStringLiteral("rose")));
    expectToast(QStringLiteral("Could not change colours."), desk::ToastSeverity::Error);
    // The failed press must leave the stored colours as they were and must not leave the pressed
    // swatch selected.
    EXPECT_EQ(AppData::appearance().appearance()->presetId, "custom");
    EXPECT_TRUE(selected().isEmpty());

    // With the trigger gone the same press succeeds, so the earlier failure has not blocked the
    // swatches.
    sql(QStringLiteral("DROP TRIGGER no_ops"));
    click(swatch(QStringLiteral("rose")));
    expectToast(QStringLiteral("Colours updated for everyone in the shop."));
    // The whole value is compared, so the preset is first given the revision of the colours it
    // replaced.
    EXPECT_EQ(*AppData::appearance().appearance(), preset(QStringLiteral("rose")).atRevision(custom.revision));
    EXPECT_EQ(selected(), QStringList{"swatch_rose"});
}

} // namespace
