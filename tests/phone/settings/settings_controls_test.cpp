// The settings frame and its rows, driven with real mouse and key events.

#include "phone_fixture.h"

#include "features/settings/views/settings_scaffold.h"
#include "features/settings/views/settings_section_card.h"
#include "features/settings/views/settings_toggle_row.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/sub_app_bar.h"
#include "phone_widgets/toggle_switch.h"
#include "ui/laundry_theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace corvela;
using namespace corvela::test;

namespace {

// Puts two toggle rows in a section card inside the settings frame, on a plain window without
// signing in, and drives them with clicks and keys. A row does not flip itself: it calls its
// callback with the opposite of its value and waits for setValue() to hand the accepted value
// back. Both rows report into one list, whose order and length show which gestures asked for
// something.
class SettingsControlsTest : public ::testing::TestWithParam<QSize> {};

TEST_P(SettingsControlsTest, TheToggleRowAsksForTheOppositeAndShowsOnlyWhatItIsGiven) {
    QWidget window;
    window.resize(GetParam());
    laundryTheme(ShopAppearance::defaultAppearance()).applyTo(&window);
    auto *scaffold = new SettingsScaffold(QStringLiteral("Notifications"), nullptr, &window);
    scaffold->resize(window.size());
    QVBoxLayout *column = scaffold->scrollingBody(QStringLiteral("controlsColumn"));
    QList<bool> asked;
    bool stored = true;
    SettingsToggleRow *orders = nullptr;
    orders = new SettingsToggleRow(phoneGlyphs::kBell, QStringLiteral("Order updates"),
                                   QStringLiteral("Status changes and new orders"), stored, [&](bool on) { asked << on; });
    auto *alerts = new SettingsToggleRow(phoneGlyphs::kSync, QStringLiteral("System alerts"),
                                         QStringLiteral("Sync problems and staff access"), false,
                                         [&](bool on) { asked << on; });
    auto *card = new SettingsSectionCard(QStringLiteral("ALERTS"), {orders, alerts});
    column->addWidget(card);
    column->addStretch(1);
    window.show();
    // Clicks and focus need a window that is on screen and laid out, so no event is sent before
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kHangDeadlineMs));

    EXPECT_EQ(scaffold->appBar()->title(), QStringLiteral("Notifications"));
    EXPECT_EQ(card->title(), QStringLiteral("ALERTS"));
    // One line between two rows, none after the last.
    EXPECT_EQ(card->findChildren<QWidget *>(QStringLiteral("rowDivider")).size(), 1);

    // A tap on the row and one on the switch each ask for the opposite; neither flips it.
    click(orders);
    click(orders->toggle());
    // The row holds true, so both taps ask for false; a row that flipped itself would give false,
    // then true. The tap on the switch adds one entry, so the row does not count it a second time.
    EXPECT_EQ(asked, (QList<bool>{false, false}));
    EXPECT_TRUE(orders->toggle()->isChecked());
    orders->setFocus();
    pressKey(orders, Qt::Key_Space);
    click(alerts);
    // Space asks for false again, since the value is still true, while the alerts row holds false
    // and asks for true.
    EXPECT_EQ(asked, (QList<bool>{false, false, false, true}));
    EXPECT_FALSE(alerts->toggle()->isChecked());
    // The screen stores and passes the new value back.
    orders->setValue(false);
    EXPECT_FALSE(orders->value());
    EXPECT_FALSE(orders->toggle()->isChecked());
    // A disabled row asks nothing.
    alerts->setEnabled(false);
    click(alerts);
    // Still the four earlier entries: three from the orders row and one from alerts.
    EXPECT_EQ(asked.size(), 4);
    alerts->setEnabled(true);

    QCoreApplication::processEvents();
    EXPECT_TRUE(saveGrab(&window, QStringLiteral(CORVELA_PICTURES_DIR "/settings-controls-%1.png").arg(GetParam().width())));
}

INSTANTIATE_TEST_SUITE_P(Phones, SettingsControlsTest, ::testing::Values(kPhoneSmall, kPhoneWide));

} // namespace
