/*
 * Drives the desktop controls the way a user would, with typed text, keys and clicks, and checks
 * the value, signals and geometry that result. Greeting, initials and number parsing are tested as
 * plain functions; the rest use the window_ of DesktopFixture as parent or build small widgets on
 * the stack. Signal spies are attached before the input they count. Popups and text cut to fit are
 * awaited with waitUntil, because they may settle only after the event loop has run. The date
 * picker tests also wait for the window to be exposed, since they compare positions on the screen
 * or send real mouse clicks.
 */
#include "desktop_fixture.h"
#include "ui_test.h"

#include "desktop/controls/auto_suggest_box.h"
#include "desktop/controls/command_bar.h"
#include "desktop/controls/date_picker.h"
#include "desktop/controls/detail_pane.h"
#include "desktop/controls/desktop_page.h"
#include "desktop/controls/field.h"
#include "desktop/controls/field_row.h"
#include "desktop/controls/greeting.h"
#include "desktop/controls/number_box.h"
#include "desktop/controls/password_box.h"
#include "desktop/controls/person_avatar.h"
#include "desktop/controls/pill.h"
#include "desktop/controls/pill_toggle_group.h"
#include "desktop/controls/section_label.h"
#include "desktop/controls/status_badge.h"
#include "desktop/desktop_colors.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QCompleter>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvela::test {
namespace {

using namespace desk;

TEST(GreetingTest, HourBoundaries) {
    // The rows pair the last minute of one greeting with the first of the next: morning ends
    // before 12:00 and evening starts at 17:00.
    const std::pair<QTime, const char *> rows[] = {
        {QTime(0, 0), "Good morning"},    {QTime(11, 59), "Good morning"},  {QTime(12, 0), "Good afternoon"},
        {QTime(16, 59), "Good afternoon"}, {QTime(17, 0), "Good evening"},  {QTime(23, 59), "Good evening"},
    };
    for (const auto &[time, text] : rows)
        EXPECT_EQ(greeting(QDateTime(QDate(2026, 12, 14), time)), QLatin1String(text)) << time.toString().toStdString();
    // The local hour counts, not UTC's: 06:45 UTC is 12:15 in the tests' zone.
    EXPECT_EQ(greeting(QDateTime(QDate(2026, 12, 14), QTime(6, 45), QTimeZone::utc())), QLatin1String("Good afternoon"));
}

TEST(PersonAvatarTest, Initials) {
    // Initials come from the first and last word, so "kofi  yaw boateng" gives KB. Any run of
    // spaces or tabs separates words, a single word gives one letter, and a blank name gives a
    // question mark.
    const std::pair<const char *, const char *> rows[] = {
        {"", "?"},          {"   ", "?"},       {"ama", "A"},        {"Ama Mensah", "AM"},
        {"kofi  yaw boateng", "KB"}, {"  esi\tappiah  ", "EA"}, {"\u00e9lo\u00efse durand", "\u00c9D"},
    };
    for (const auto &[name, initials] : rows)
        EXPECT_EQ(PersonAvatar::initials(QString::fromUtf8(name)), QString::fromUtf8(initials)) << name;
}

TEST(NumberBoxTest, ReadsWhatUsersTypeAndPaste) {
    // Two answers are kept apart: readable says whether the text could be understood, and value
    // what it holds. Empty text is readable with no value, which clears the box, while "12abc" is
    // unreadable and must not change it.
    struct Row {
        const char *text;
        bool readable;
        std::optional<double> value;
    };
    const std::optional<double> none;
    const Row rows[] = {
        {"", true, none},
        {"   ", true, none},
        {"12", true, 12},
        {"12.345", true, 12.35},     // rounded on its digits, half away from zero
        {"2.675", true, 2.68},       // not the double just below the tie
        {"0.004", true, 0},
        {"-5", true, 0},             // below the minimum of 0
        {"-0.001", true, 0},
        {" GH\u20B5 1,234.50 ", true, 1234.5},
        {"GHS 99", true, 99},
        {"\u20B5 1 000", true, 1000},
        {".5", true, 0.5},
        {"9.999", true, 10},
        {"1e3", false, none},
        {"12abc", false, none},
        {"--1", false, none},
        {"1.2.3", false, none},
    };
    for (const Row &r : rows) {
        // Read with two decimals, a minimum of 0 and no maximum.
        const auto got = NumberBox::read(QString::fromUtf8(r.text), 2, 0.0, std::nullopt);
        EXPECT_EQ(got.readable, r.readable) << r.text;
        EXPECT_EQ(got.value.has_value(), r.value.has_value()) << r.text;
        // A mismatch is already reported above; reading an empty optional here would be undefined.
        if (got.value && r.value) {
            EXPECT_DOUBLE_EQ(*got.value, *r.value) << r.text;
        }
    }
    // Without a minimum a negative stays; a maximum clamps.
    EXPECT_DOUBLE_EQ(*NumberBox::read(QStringLiteral("-5"), 2, std::nullopt, std::nullopt).value, -5);
    EXPECT_DOUBLE_EQ(*NumberBox::read(QStringLiteral("1200"), 0, 1.0, 999.0).value, 999);
}

class ControlsTest : public DesktopFixture {};

TEST_F(ControlsTest, NumberBoxCommitsOnEnterAndRestoresUnreadableText) {
    auto *box = new NumberBox(window_.get());
    box->setMinimum(0.0);
    show();
    // Attached after setMinimum, so only the commits below are counted.
    QSignalSpy changed(box, &NumberBox::valueChanged);
    typeText(box, QStringLiteral("12.345"));
    EXPECT_FALSE(box->value()); // nothing committed while typing
    pressKey(box, Qt::Key_Return);
    ASSERT_TRUE(box->value());
    EXPECT_DOUBLE_EQ(*box->value(), 12.35);
    EXPECT_EQ(box->text(), QStringLiteral("12.35"));
    // With the text selected, typing replaces it instead of adding to it.
    box->selectAll();
    typeText(box, QStringLiteral("abc"));
    pressKey(box, Qt::Key_Return);
    // Unreadable text is thrown away: the value stays and the box is rewritten from it.
    EXPECT_DOUBLE_EQ(*box->value(), 12.35);
    EXPECT_EQ(box->text(), QStringLiteral("12.35"));
    box->clear();
    pressKey(box, Qt::Key_Return);
    // An empty box is a valid entry meaning no value, so it commits where "abc" was turned back.
    EXPECT_FALSE(box->value());
    // One signal for 12.35 and one for the clearing; the rejected "abc" sent none.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ControlsTest, FieldRowShowsADashOnlyForEmptyValues) {
    // Only missing text becomes a dash. The text "0" is a real amount and must stay visible, or a
    // customer who paid nothing would look like one with no record.
    FieldRow empty(QStringLiteral("Phone"), QString(), false, window_.get());
    FieldRow zero(QStringLiteral("Paid"), QStringLiteral("0"), true, window_.get());
    EXPECT_EQ(empty.valueText(), QStringLiteral("\u2014"));
    EXPECT_EQ(zero.valueText(), QStringLiteral("0"));
    auto *value = zero.findChild<QLabel *>(QStringLiteral("value"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->font().weight(), 700);
    EXPECT_TRUE(value->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(ControlsTest, PillsAndBadgesUseTheirColours) {
    // Without a fill of its own, a pill takes its text colour at 12% opacity.
    const Pill plain(QStringLiteral("Owner"), QColor(0x0F, 0x7B, 0x0F));
    QColor expected(0x0F, 0x7B, 0x0F);
    // QColor stores alpha as an integer, so the expected colour goes through the same conversion
    // instead of being compared with 0.12.
    expected.setAlphaF(0.12f);
    EXPECT_EQ(plain.fillColor(), expected);
    // A third colour replaces the tinted fill completely.
    const Pill filled(QStringLiteral("x"), Qt::white, QColor(Qt::black));
    EXPECT_EQ(filled.fillColor(), QColor(Qt::black));
    const StatusBadge ready(OrderStatus::Ready);
    EXPECT_EQ(ready.text(), QStringLiteral("Ready"));
    EXPECT_EQ(ready.color(), QColor(0x36, 0x5A, 0x3A));
    EXPECT_EQ(ready.fillColor(), QColor(0xDC, 0xE8, 0xD2));
    const SectionLabel section(QStringLiteral("Customer"));
    EXPECT_EQ(section.text(), QStringLiteral("CUSTOMER"));
    // QFont keeps letter spacing in steps of 1/64, so 0.8 cannot come back exactly and needs a
    // tolerance.
    EXPECT_NEAR(section.font().letterSpacing(), 0.8, 0.01);
}

TEST_F(ControlsTest, DetailPaneDividerSitsUnderTheHeaderWithoutActions) {
    int closed = 0;
    auto *bare = new DetailPane(QStringLiteral("Ama Mensah"), QStringLiteral("024 555 0192"), [&] { ++closed; }, {},
                                {new QLabel(QStringLiteral("row"))}, window_.get());
    // Created without a parent. The pane takes it in, and mapTo() below relies on that, as it
    // needs the pane to be an ancestor of the button.
    auto *button = new QPushButton(QStringLiteral("Edit"));
    auto *withActions = new DetailPane(QStringLiteral("Ama Mensah"), QStringLiteral("024 555 0192"), {}, {button},
                                       {}, window_.get());
    // Clear of the first pane, which is 400 wide.
    withActions->move(420, 0);
    show();
    EXPECT_EQ(bare->width(), 400);
    // With no actions the row is not created at all; findChild would also find a hidden one.
    EXPECT_FALSE(bare->findChild<QWidget *>(QStringLiteral("paneActions")));
    auto *divider = bare->findChild<QWidget *>(QStringLiteral("paneDivider"));
    auto *subtitle = bare->findChild<QWidget *>(QStringLiteral("paneSubtitle"));
    // Both edges are mapped into the pane's coordinates, because the widgets may have different
    // parents. The gap runs from the bottom of the subtitle to the top of the divider, so an empty
    // action row left in between would widen it.
    const int gap = divider->mapTo(bare, QPoint(0, 0)).y() - subtitle->mapTo(bare, QPoint(0, subtitle->height())).y();
    EXPECT_LE(gap, 16);
    EXPECT_GT(withActions->findChild<QWidget *>(QStringLiteral("paneDivider"))->mapTo(withActions, QPoint()).y(),
              button->mapTo(withActions, QPoint(0, button->height())).y());
    auto *close = findByName<QToolButton>(bare, QStringLiteral("paneClose"));
    EXPECT_EQ(close->toolTip(), QStringLiteral("Close (Esc)"));
    click(close);
    EXPECT_EQ(closed, 1);
}

// A name longer than the pane keeps to one line cut with an ellipsis; the header, its
// close button and the pane's width stay put, and the whole name shows on hover.
TEST_F(ControlsTest, DetailPaneCutsALongTitleWithAnEllipsis) {
    // Each round adds 14 characters to the first 4, so the name ends at 172, far more than 400
    // pixels can show.
    QString name = QStringLiteral("Nana");
    while (name.size() < 165) name += QStringLiteral(" Akosua Serwaa");
    int closed = 0;
    auto *pane = new DetailPane(name, QStringLiteral("CUS-NANA0001"), [&] { ++closed; }, {},
                                {new QLabel(QStringLiteral("row"))}, window_.get());
    show();
    auto *title = findByName<QLabel>(pane, QStringLiteral("paneTitle"));
    ASSERT_NE(title, nullptr);
    // The cut depends on the width the layout gives the title, which may arrive after show(). The
    // full name does not end in an ellipsis, so finding one proves that the text was cut.
    ASSERT_TRUE(waitUntil([&] { return title->text().endsWith(QChar(0x2026)); })) << title->text().toStdString();
    EXPECT_EQ(title->height(), title->fontMetrics().height()) << "one line";
    EXPECT_EQ(title->toolTip(), name);
    EXPECT_EQ(pane->width(), 400);
    auto *close = findByName<QToolButton>(pane, QStringLiteral("paneClose"));
    // The button's right edge in pane coordinates: a title that refused to shrink would push it
    // past the pane.
    EXPECT_LE(close->mapTo(pane, QPoint(close->width(), 0)).x(), pane->width());
    // CORVELA_PICTURES_DIR has to be a string literal macro, since it is joined to the file name
    // at compile time.
    EXPECT_TRUE(saveGrab(window_.get(), QStringLiteral(CORVELA_PICTURES_DIR "/controls/detail_pane_long_title.png")));
    tapWhere(close);
    EXPECT_EQ(closed, 1);
}

TEST_F(ControlsTest, CommandBarMovesWhatDoesNotFitIntoTheMoreMenu) {
    QList<QAction *> commands;
    for (const char *name : {"New order", "Export", "Print list", "Refresh"})
        commands << new QAction(QString::fromLatin1(name), window_.get());
    auto *bar = new CommandBar(commands, window_.get());
    // No layout manages the bar here, so its width is set by hand and each resize makes it share
    // out the commands again.
    bar->setGeometry(0, 0, 800, 40);
    show();
    // Visibility is read after show(), because a child of a hidden window never counts as visible.
    EXPECT_TRUE(bar->overflowActions().isEmpty());
    EXPECT_FALSE(bar->moreButton()->isVisible());
    bar->resize(200, 40);
    // Stops the test if nothing moved, since last() must not be called on an empty list.
    ASSERT_FALSE(bar->overflowActions().isEmpty());
    EXPECT_TRUE(bar->moreButton()->isVisible());
    // The last command is among those moved, and it stays last in the menu.
    EXPECT_EQ(bar->overflowActions().last(), commands.last());
    EXPECT_LE(bar->moreButton()->geometry().right(), 200);
    bar->resize(800, 40);
    // Widening brings the commands back, so the split follows the current width and is not
    // one-way.
    EXPECT_TRUE(bar->overflowActions().isEmpty());
}

TEST_F(ControlsTest, SuggestBoxCommitsOnlyAPick) {
    auto *box = new AutoSuggestBox(window_.get());
    // Typed text and a picked suggestion are different things here: chosen() stays empty until an
    // entry is taken from the list.
    box->setSuggestions({QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Asante"), QStringLiteral("Esi Tetteh")});
    box->setGeometry(10, 10, 300, 34);
    show();
    QSignalSpy chosen(box, &AutoSuggestBox::suggestionChosen);
    box->setFocus();
    typeText(box, QStringLiteral("ama"));
    pressKey(box, Qt::Key_Return); // Enter on typed text is no pick
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_FALSE(box->chosen());
    box->clear();
    typeText(box, QStringLiteral("kofi"));
    QAbstractItemView *popup = box->completer()->popup();
    // The completer may open its popup only after the event loop runs, and the keys below need it
    // on screen.
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    // The keys go to the popup, not the box: Down moves onto the match and Return picks it.
    pressKey(popup, Qt::Key_Down);
    pressKey(popup, Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    // First signal, first argument.
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("Kofi Asante"));
    EXPECT_EQ(box->chosen(), QStringLiteral("Kofi Asante"));
    // Any edit after a pick makes the box free text again, so the old choice must not linger.
    typeText(box, QStringLiteral("x"));
    EXPECT_FALSE(box->chosen());
}

// The cell of this date's day in the calendar's month grid (days 15 to 22 appear once).
QRect dayCell(QCalendarWidget *calendar, int day, QTableView *&view) {
    // This is the object name Qt itself gives the grid inside QCalendarWidget. The view is handed
    // back because the returned rectangle is in its viewport's coordinates, and clicks must be
    // sent there.
    view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    if (!view) return {};
    QAbstractItemModel *model = view->model();
    // Row 0 is skipped because it holds the weekday names. The search runs from the top and the
    // first match wins, so a late day such as 30 could be found among the previous month's days.
    for (int row = 1; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->index(row, column).data().toInt() == day) return view->visualRect(model->index(row, column));
    return {};
}

TEST_F(ControlsTest, DatePickerOpensItsCalendarFromTheGlyphAndF4) {
    auto *picker = new DatePicker(QDate(2026, 12, 14), window_.get());
    picker->setDateRange(QDate(2026, 12, 13), QDate(2027, 12, 14));
    picker->setGeometry(20, 20, 220, 36);
    show();
    // Screen positions and mouse events need a window that is really on screen. The deadline is
    // only an upper limit; the wait ends as soon as the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), kHangDeadlineMs));

    // A real click on the glyph at the end of the box.
    QWidget *glyph = nullptr;
    // An action placed in a line edit appears as a tool button, and the name sits on the action
    // and not on the button, so the buttons are searched through their default actions.
    for (auto *button : picker->findChildren<QToolButton *>())
        if (button->isVisible() && button->defaultAction() &&
            button->defaultAction()->objectName() == QLatin1String("date-picker-open"))
            glyph = button;
    ASSERT_NE(glyph, nullptr);
    QTest::mouseClick(glyph, Qt::LeftButton, Qt::NoModifier, glyph->rect().center());
    ASSERT_TRUE(waitUntil([&] { return picker->flyout()->isVisible(); }));
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate(2026, 12, 14));
    // The flyout is a window of its own with screen coordinates, so the bottom of the box is
    // mapped to the screen before the two are compared.
    EXPECT_GE(picker->flyout()->geometry().top(), picker->mapToGlobal(QPoint(0, picker->height())).y());
    saveGrab(window_.get(), QStringLiteral(CORVELA_PICTURES_DIR "/controls/date_picker_open.png"));

    // Picking a day with the mouse sets the date and closes the flyout.
    QTableView *view = nullptr;
    const QRect cell = dayCell(picker->calendar(), 20, view);
    ASSERT_TRUE(view && cell.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(picker->date(), QDate(2026, 12, 20));
    // The date is set by the click itself, while the closing is given time to happen.
    EXPECT_TRUE(waitUntil([&] { return !picker->flyout()->isVisible(); }));

    // F4 opens it too; Escape leaves the date as it was.
    picker->setFocus();
    pressKey(picker, Qt::Key_F4);
    ASSERT_TRUE(waitUntil([&] { return picker->flyout()->isVisible(); }));
    // On reopening, the calendar starts from the day just picked, not from the one it was built
    // with.
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate(2026, 12, 20));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2027, 12, 14));
    // A real key press goes to the focused widget, which may be a child of the calendar; without
    // one, the calendar itself gets the key.
    QTest::keyClick(picker->calendar()->focusWidget() ? picker->calendar()->focusWidget() : picker->calendar(),
                    Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !picker->flyout()->isVisible(); }));
    EXPECT_EQ(picker->date(), QDate(2026, 12, 20));
}

TEST_F(ControlsTest, DatePickerCalendarOpensInsideTheWindow) {
    window_->resize(700, 520);
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), kHangDeadlineMs));
    // The window's inner area in screen coordinates, the same system as the flyout's geometry.
    const QRect room(window_->mapToGlobal(QPoint(0, 0)), window_->size());
    // The window is 700 by 520 and the box 220 by 36. At y = 470 the box ends at 506, leaving 14
    // pixels below, so the calendar has to open above. At x = 580 the box would reach 800, so a
    // calendar lined up with it must shift left to stay inside.
    const struct {
        const char *where;
        QPoint at;
        bool above;
    } places[] = {
        {"at the top", QPoint(20, 20), false},
        {"at the bottom", QPoint(20, 520 - 50), true},
        {"at the right edge", QPoint(700 - 120, 20), false},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.where);
        auto *picker = new DatePicker(QDate(2026, 12, 14), window_.get());
        picker->setGeometry(QRect(place.at, QSize(220, 36)));
        // A child added to a window already on screen stays hidden until it is shown itself.
        picker->show();
        picker->setFocus();
        pressKey(picker, Qt::Key_F4);
        ASSERT_TRUE(waitUntil([&] { return picker->flyout()->isVisible(); }));
        const QRect flyout = picker->flyout()->geometry();
        EXPECT_TRUE(room.contains(flyout)) << flyout.top() << ".." << flyout.bottom() << " in " << room.top() << ".."
                                           << room.bottom();
        const QRect box(picker->mapToGlobal(QPoint(0, 0)), picker->size());
        // The strict comparison means that the calendar never covers the box it belongs to.
        if (place.above) EXPECT_LT(flyout.bottom(), box.top());
        else EXPECT_GT(flyout.top(), box.bottom());
        picker->flyout()->hide();
        // Removed at once, so the next place is tested without this picker in the window.
        delete picker;
    }
}

TEST_F(ControlsTest, DatePickerCalendarGreysTheDaysItRefusesAndPaintsWeekendsLikeOtherDays) {
    auto *picker = new DatePicker(QDate(2026, 12, 14), window_.get());
    picker->setDateRange(QDate(2026, 12, 13), QDate(2027, 12, 14));
    picker->setGeometry(20, 20, 220, 36);
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), kHangDeadlineMs));
    picker->openCalendar();
    ASSERT_TRUE(waitUntil([&] { return picker->flyout()->isVisible(); }));
    // Reads the colour the calendar's model reports for a day, not painted pixels, so fonts and
    // smoothing cannot affect the result.
    const auto textColour = [&](int day) {
        QTableView *view = nullptr;
        const QRect cell = dayCell(picker->calendar(), day, view);
        const QVariant v = view->indexAt(cell.center()).data(Qt::ForegroundRole);
        // Qt allows either a brush or a plain colour for this role, so both are accepted.
        return v.metaType() == QMetaType::fromType<QBrush>() ? v.value<QBrush>().color() : v.value<QColor>();
    };
    // Days 12 and 13 lie on either side of the first allowed date. The only earlier days in the
    // grid are from late November, so the first match is December's own.
    const std::pair<int, QColor> days[] = {
        {12, kTextTertiary}, // before the range: refused, so shown as unavailable
        {13, kTextPrimary},  // a Sunday
        {15, kTextPrimary},
        {19, kTextPrimary},  // a Saturday
    };
    // name() gives red, green and blue only, so alpha plays no part in the comparison.
    for (const auto &[day, colour] : days) EXPECT_EQ(textColour(day).name(), colour.name()) << day;
    saveGrab(window_.get(), QStringLiteral(CORVELA_PICTURES_DIR "/controls/date_picker_range.png"));
    // The month before lies wholly outside the range.
    picker->calendar()->showPreviousMonth();
    // 20 November is allowed by its number but not by its date, so the greying must look at the
    // whole date.
    EXPECT_EQ(textColour(20).name(), kTextTertiary.name());
}

TEST_F(ControlsTest, DatePickerYearArrowsStepWithinTheRange) {
    auto *picker = new DatePicker(QDate(2026, 12, 20), window_.get());
    picker->setDateRange(QDate(2026, 12, 13), QDate(2027, 12, 14));
    picker->setGeometry(20, 20, 220, 36);
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), kHangDeadlineMs));
    picker->setFocus();
    // The arrow keys step whichever part is current, so the year has to be selected first.
    picker->setCurrentSection(QDateTimeEdit::YearSection);
    // A whole year on would pass the end of the range: the year goes as far as allowed.
    pressKey(picker, Qt::Key_Up);
    // A full year on is 20 December 2027, past the end, so the date stops at the 14th instead of
    // refusing the step.
    EXPECT_EQ(picker->date(), QDate(2027, 12, 14));
    EXPECT_EQ(picker->currentSection(), QDateTimeEdit::YearSection);
    pressKey(picker, Qt::Key_Up);
    // At the limit a further step changes nothing and does not wrap round.
    EXPECT_EQ(picker->date(), QDate(2027, 12, 14));
    pressKey(picker, Qt::Key_Down);
    // A full year back from the clamped date fits the range. The earlier day, the 20th, is not
    // remembered.
    EXPECT_EQ(picker->date(), QDate(2026, 12, 14));
    pressKey(picker, Qt::Key_Down);
    // A year back would be 14 December 2025, before the start, so the first allowed day is taken.
    EXPECT_EQ(picker->date(), QDate(2026, 12, 13));
    // The day part steps as before.
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    pressKey(picker, Qt::Key_Up);
    EXPECT_EQ(picker->date(), QDate(2026, 12, 14));
}

TEST_F(ControlsTest, PasswordBoxRevealsAndHides) {
    auto *box = new PasswordBox(window_.get());
    show();
    typeText(box, QStringLiteral("s3cret"));
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    // Triggering the action stands in for a click on its icon. Only the way the text is shown
    // changes, never the text itself.
    box->revealAction()->trigger();
    EXPECT_TRUE(box->revealed());
    EXPECT_EQ(box->text(), QStringLiteral("s3cret"));
    box->revealAction()->trigger();
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
}

TEST_F(ControlsTest, PillToggleGroupKeepsOneChecked) {
    auto *group = new PillToggleGroup({QStringLiteral("All"), QStringLiteral("Open"), QStringLiteral("Ready")}, 0,
                                      window_.get());
    show();
    QSignalSpy changed(group, &PillToggleGroup::currentChanged);
    click(group->button(2));
    EXPECT_EQ(group->currentIndex(), 2);
    // A second click on the checked pill must not uncheck it, or the group would be left with no
    // choice.
    click(group->button(2));
    EXPECT_EQ(group->currentIndex(), 2);
    EXPECT_FALSE(group->button(0)->isChecked());
    // Labels are replaced by position while the selection stays, so counts in the texts can be
    // refreshed without losing the user's choice.
    group->setLabels({QStringLiteral("All (4)"), QStringLiteral("Open (2)"), QStringLiteral("Ready (1)")});
    EXPECT_EQ(group->currentIndex(), 2);
    EXPECT_EQ(group->button(1)->text(), QStringLiteral("Open (2)"));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ControlsTest, PageFrameHasTitleSubtitleCommandsAndBody) {
    // Created without a parent and handed to the page, which places it below the header.
    auto *body = new QLabel(QStringLiteral("body"));
    auto *action = new QAction(QStringLiteral("New order"), window_.get());
    auto *page = new DesktopPage(QStringLiteral("Orders"), QStringLiteral("12 open"), {action}, body, nullptr,
                                 window_.get());
    // The window has no layout to stretch the page, so it is sized by hand; the margins below are
    // measured against this size.
    page->resize(window_->size());
    show();
    auto *title = findByName<QLabel>(page, QStringLiteral("pageTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font().pixelSize(), 28);
    EXPECT_EQ(title->font().weight(), 800);
    EXPECT_EQ(title->mapTo(page, QPoint()).x(), 36);
    // The body starts at the same left margin as the title.
    EXPECT_EQ(body->mapTo(page, QPoint()).x(), 36);
    // The space from the bottom of the body to the bottom of the page, which shows that the body
    // fills the height down to a margin of 28.
    EXPECT_EQ(page->height() - body->mapTo(page, QPoint(0, body->height())).y(), 28);
    EXPECT_TRUE(page->commandBar());
    // An empty command list creates no bar, so commandBar() can be null and callers have to check
    // it. A page without a body is accepted too.
    auto *noCommands = new DesktopPage(QStringLiteral("Reports"), {}, {}, nullptr, nullptr, window_.get());
    EXPECT_FALSE(noCommands->commandBar());
}

} // namespace
} // namespace corvela::test
