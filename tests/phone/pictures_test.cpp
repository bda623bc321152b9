// Grabs the phone frame and its controls to PNG at both phone widths, in the forest and
// slate palettes, for a person to look at.

#include "phone_fixture.h"

#include "phone_widgets/app_drawer.h"
#include "phone_widgets/bottom_sheet.h"
#include "phone_widgets/dashboard_app_bar.h"
#include "phone_widgets/detailed_order_card.h"
#include "phone_widgets/empty_state_placeholder.h"
#include "phone_widgets/initials_avatar.h"
#include "phone_widgets/order_status_wheel.h"
#include "phone_widgets/phone_alert_dialog.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_chip.h"
#include "phone_widgets/phone_drop_down.h"
#include "phone_widgets/phone_pickers.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/phone_text_field.h"
#include "phone_widgets/radio_row.h"
#include "phone_widgets/section_header.h"
#include "phone_widgets/segmented_toggle.h"
#include "phone_widgets/snack_bar.h"
#include "phone_widgets/sub_app_bar.h"
#include "phone_widgets/switch_row.h"
#include "ui/laundry_theme.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace corvela;
using namespace corvela::test;

namespace {

// Builds sample screens on top of the signed-in app and saves the window as PNG files, with a few
// checks on the way. Set-up opens the app at the wanted width, signs in and then applies the
// palette; each test lays out widgets, saves a picture, changes the state and saves again. Later
// pictures in a test therefore show what earlier steps left open, so the order of steps matters.
ShopAppearance presetById(const QString &id) {
    for (const auto &[name, appearance] : ShopAppearance::presets())
        if (appearance.presetId == id) return appearance;
    // An unknown id gives the default palette and no error, so the picture would carry the
    // requested name with the default colours.
    return ShopAppearance::defaultAppearance();
}

// Makes one item per listed service and splits the amount evenly between them: 1234.5 over two
// services gives two items of 617.25. A service listed twice gives two items, and an empty list
// gives an order that has an amount but no items.
Order sampleOrder(const QString &id, const QString &name, OrderStatus status, double amount,
                  QList<ServiceType> services) {
    Order o;
    o.id = id;
    o.customer.edit().name = name;
    o.status = status;
    o.amount = amount;
    for (ServiceType s : services) {
        OrderItem item;
        item.name = QStringLiteral("Item");
        item.service = s;
        item.price = amount / std::max<qsizetype>(1, services.size());
        o.items << item;
    }
    return o;
}

// Each test runs once per pair of palette and width. Both values are kept as members because they
// also go into the picture's file name.
class PicturesTest : public PhoneTest, public ::testing::WithParamInterface<std::tuple<QString, int>> {
protected:
    void SetUp() override {
        PhoneTest::SetUp();
        palette = std::get<0>(GetParam());
        width = std::get<1>(GetParam());
        openApp(QSize(width, 844));
        authState().setLoggedIn(true, true);
        settle();
        // The palette goes on last, since signing in changes the theme too and could otherwise
        // replace it.
        laundryTheme(presetById(palette)).applyTo(app);
    }

    // A screen laid over the current page, as the home tabs will be.
    QWidget *screen() {
        // The page is the parent, so the overlay is destroyed along with it and no test has to
        // delete it.
        QWidget *page = nav()->currentPage();
        auto *s = new QWidget(page);
        setRole(s, "screen");
        // The size is copied once and no layout holds the overlay, so it does not follow a later
        // resize of the page.
        s->setGeometry(page->rect());
        s->show();
        // Raising puts the newest screen above the page's own widgets and above any screen made
        // earlier in the same test.
        s->raise();
        return s;
    }

    void save(const QString &name) {
        // Layouts settle in posted events of their own: grab what a person would see.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        // Gives names such as home_cards_forest_390.png. The directory macro has to be a string
        // literal, because it is joined to the pattern at compile time.
        const QString file = QStringLiteral(CORVELA_PICTURES_DIR "/%1_%2_%3.png").arg(name, palette).arg(width);
        // The window is grabbed, not the screen under test, so the frame around it and panels laid
        // over it appear too. A failed save is reported without stopping the remaining pictures.
        EXPECT_TRUE(saveGrab(window.get(), file)) << file.toStdString();
    }

    QString palette;
    int width = 0;
};

TEST_P(PicturesTest, HomeWithTheWheelAndOrderCardsAndTheDrawer) {
    QWidget *home = screen();
    auto *column = new QVBoxLayout(home);
    // No margins on the outer column, so the app bar reaches both edges; the body below brings its
    // own 16 px at the sides.
    column->setContentsMargins(0, 0, 0, 0);
    DashboardAppBar::Inputs inputs;
    inputs.syncAction = [] {};
    auto *bar = new DashboardAppBar(inputs, home);
    column->addWidget(bar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 0);
    body->setSpacing(10);
    body->addWidget(new SectionHeader(QStringLiteral("Recent orders"), home, QStringLiteral("Today, all branches"),
                                      QStringLiteral("View all"), [] {}));
    body->addWidget(new OrderStatusWheel(OrderStatus::Washing, [](std::optional<OrderStatus>) {}, home));
    auto *scroll = new QScrollArea(home);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the list take the viewport's width. Without it the list would keep its own preferred
    // width, and the long customer name below could push the cards past the edge with no
    // horizontal bar to reach them.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    setRole(list, "screen");
    auto *cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(0);
    using S = ServiceType;
    // The cards are made without a parent, and the layout hands them to the list. The three orders
    // vary what can strain a card: a repeated service, a very long name beside a large amount, and
    // a short name with a whole amount.
    cards->addWidget(new DetailedOrderCard(sampleOrder(QStringLiteral("TR-8F2A11C0"), QStringLiteral("Ama Mensah"),
                                                       OrderStatus::Washing, 1234.5, {S::washAndFold, S::washAndFold})));
    cards->addWidget(new DetailedOrderCard(sampleOrder(QStringLiteral("TR-19BD7E44"),
                                                       QStringLiteral("Nana Akosua Owusu-Ansah Boateng of the Greater "
                                                                      "Accra Laundry Cooperative"),
                                                       OrderStatus::Ready, 98765.25, {S::dryClean, S::ironing})));
    cards->addWidget(new DetailedOrderCard(
        sampleOrder(QStringLiteral("TR-0C55A9D1"), QStringLiteral("Kofi Boateng"), OrderStatus::Pending, 45, {S::dryClean})));
    // Takes up the spare height so that the cards stay at the top and are not spread over the
    // viewport.
    cards->addStretch(1);
    scroll->setWidget(list);
    // The stretch of 1 gives the list the height left over by the header and the wheel.
    body->addWidget(scroll, 1);
    column->addLayout(body, 1);
    save(QStringLiteral("home_cards"));

    click(reinterpret_cast<QWidget *>(bar->menuButton()));
    // Stops here if the click opened nothing, since the next picture would then show the plain
    // home screen under the drawer's name.
    ASSERT_NE(AppDrawer::openDrawer(home), nullptr);
    save(QStringLiteral("drawer"));
}

TEST_P(PicturesTest, InnerScreenEmptyStateAndControls) {
    QWidget *inner = screen();
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    auto *more = new PhoneButton(QStringLiteral("Add"), PhoneButton::Kind::Text, inner);
    column->addWidget(new SubAppBar(QStringLiteral("Customers"), inner, true, {more}));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 16);
    auto *avatarRow = new QHBoxLayout;
    // Three kinds of name for the initials: several words, a single word and an empty string.
    avatarRow->addWidget(new InitialsAvatar(QStringLiteral("north wing counter"), 48, inner));
    avatarRow->addWidget(new InitialsAvatar(QStringLiteral("ama"), 48, inner));
    avatarRow->addWidget(new InitialsAvatar(QString(), 48, inner));
    avatarRow->addStretch(1);
    body->addLayout(avatarRow);
    body->addWidget(new EmptyStatePlaceholder(phoneGlyphs::kInbox, QStringLiteral("No customers yet"),
                                              QStringLiteral("Customers appear here after their first order."), inner),
                    1);
    column->addLayout(body, 1);
    save(QStringLiteral("sub_bar_empty_state"));

    // This second screen covers the first, which stays alive beneath it, so the next picture shows
    // the form alone.
    QWidget *form = screen();
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(16, 16, 16, 16);
    formColumn->setSpacing(10);
    auto *name = new PhoneTextField(QStringLiteral("Customer name"), form, QStringLiteral("e.g. Ama Mensah"));
    name->setHelper(QStringLiteral("As it should appear on receipts"));
    auto *phone = new PhoneTextField(QStringLiteral("Phone number"), form);
    phone->edit()->setText(QStringLiteral("024"));
    // Set after the text, so the message is in the picture whatever the field does with an error
    // when its text changes.
    phone->setError(QStringLiteral("Enter a valid phone number"));
    formColumn->addWidget(name);
    formColumn->addWidget(phone);
    formColumn->addWidget(new PhoneDropDown({QStringLiteral("Main Branch"), QStringLiteral("East Legon")}, form));
    formColumn->addWidget(new SwitchRow(QStringLiteral("Print receipts"), QStringLiteral("After each new order"), form));
    auto *radios = new QWidget(form);
    auto *radioColumn = new QVBoxLayout(radios);
    radioColumn->setContentsMargins(0, 0, 0, 0);
    auto *roll = new RadioRow(QStringLiteral("80 mm till roll"), QStringLiteral("Most receipt printers"), radios);
    // One row is checked and the other left alone, so both states can be compared in one picture;
    // the chips below do the same.
    roll->setChecked(true);
    radioColumn->addWidget(roll);
    radioColumn->addWidget(new RadioRow(QStringLiteral("A4 page"), {}, radios));
    formColumn->addWidget(radios);
    auto *chips = new QHBoxLayout;
    auto *ironing = new PhoneChip(QStringLiteral("Ironing"), form);
    ironing->setChecked(true);
    chips->addWidget(ironing);
    chips->addWidget(new PhoneChip(QStringLiteral("Special Care"), form));
    chips->addStretch(1);
    formColumn->addLayout(chips);
    formColumn->addWidget(new SegmentedToggle(QStringLiteral("This Month"), QStringLiteral("All Time"), form));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new PhoneButton(QStringLiteral("Cancel"), PhoneButton::Kind::Outlined, form));
    auto *busy = new PhoneButton(QStringLiteral("Save"), PhoneButton::Kind::Filled, form);
    // The busy button stands beside an idle one of the same kind and caption, which shows what the
    // busy state changes.
    busy->setBusy(true, QStringLiteral("Saving\u2026"));
    buttons->addWidget(busy);
    buttons->addWidget(new PhoneButton(QStringLiteral("Save"), PhoneButton::Kind::Filled, form));
    formColumn->addLayout(buttons);
    auto *fabRow = new QHBoxLayout;
    fabRow->addStretch(1);
    // The floating button has no caption; its glyph is set separately.
    auto *fab = new PhoneButton(QString(), PhoneButton::Kind::Floating, form);
    fab->setGlyph(phoneGlyphs::kCheck);
    fabRow->addWidget(fab);
    formColumn->addLayout(fabRow);
    formColumn->addStretch(1);
    // The empty optional gives the bar no display time of its own.
    SnackBar::show(form, QStringLiteral("Order deleted. Paid GH\u20B5 1,234.50"),
                   SnackBar::Action{QStringLiteral("Undo"), [] {}}, std::optional<std::chrono::milliseconds>());
    save(QStringLiteral("controls_snack_bar"));
}

// Each panel goes through the same steps: start it, keep its pending result, save the picture,
// dismiss it, then collect the result. Dismissing must count as no choice, and each panel is gone
// before the next one opens.
TEST_P(PicturesTest, SheetsAndDialogs) {
    QWidget *page = nav()->currentPage();
    auto *dialog = new PhoneAlertDialog(page, QStringLiteral("Delete order?"),
                                        QStringLiteral("TR-8F2A11C0 and its payments will be removed from this device."),
                                        QStringLiteral("Delete"), true);
    // The task is kept and not awaited yet. Waiting here would never end, because the answer comes
    // from the click made after the picture.
    auto asked = dialog->run();
    save(QStringLiteral("dialog"));
    click(dialog->cancelButton());
    EXPECT_FALSE(runTask(std::move(asked)));

    // The middle of December is shown, with bounds from 1 December to 31 January, so the range
    // crosses a year's end.
    BottomSheet *date = PhonePickers::dateSheet(page, QDate(2026, 12, 14), QDate(2026, 12, 1), QDate(2027, 1, 31));
    auto picked = date->run();
    save(QStringLiteral("sheet_date"));
    pressKey(date, Qt::Key_Escape);
    // An invalid date is how the sheet reports that nothing was picked; the time sheet below does
    // the same with an invalid time.
    EXPECT_FALSE(runTask(std::move(picked)).isValid());

    BottomSheet *time = PhonePickers::timeSheet(page, QTime(14, 30));
    auto chosen = time->run();
    save(QStringLiteral("sheet_time"));
    pressKey(time, Qt::Key_Escape);
    EXPECT_FALSE(runTask(std::move(chosen)).isValid());

    // A menu is a rounded panel whose window corners are cut away.
    auto *menu = new QMenu(page);
    for (const char *text : {"Newest first", "Oldest first", "Highest balance"}) menu->addAction(QString::fromLatin1(text));
    // popup() takes screen coordinates and returns at once, which leaves the test free to take the
    // picture. On a page 390 px wide the menu's left edge lands at 170, on one of 599 px at 379.
    menu->popup(page->mapToGlobal(QPoint(page->width() - 220, 120)));
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    EXPECT_TRUE(menu->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(menu->mask().contains(QPoint(0, 0)));
    // The centre has to be inside the mask as well: a menu with no mask at all would pass the
    // corner check, since an empty region contains no point.
    EXPECT_TRUE(menu->mask().contains(menu->rect().center()));
    save(QStringLiteral("menu"));
    menu->close();
    // Deleted now and not left to the page, so it cannot show up in the drop-down's picture.
    delete menu;

    // The choice list of a drop-down: the same rounded panel, no square window behind it.
    auto *drop = new PhoneDropDown({QStringLiteral("Manager"), QStringLiteral("Sales"), QStringLiteral("Auditing")}, page);
    // Placed by hand, because the drop-down is laid straight on the page and no layout gives it a
    // size.
    drop->setGeometry(24, 140, 240, 52);
    drop->show();
    drop->showPopup();
    // The popup is a window of its own around the list view, and it is that window which carries
    // the transparency and the mask.
    QWidget *list = drop->view()->window();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    EXPECT_TRUE(list->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(list->mask().contains(QPoint(0, 0)));
    save(QStringLiteral("drop_down"));
    drop->hidePopup();
    delete drop;
}

// Two palettes by two widths give four runs of each test, named like forest_390. The names are
// built from letters, digits and an underscore, which is what the test framework accepts.
INSTANTIATE_TEST_SUITE_P(Palettes, PicturesTest,
                         ::testing::Combine(::testing::Values(QStringLiteral("forest"), QStringLiteral("slate")),
                                            ::testing::Values(390, 599)),
                         [](const auto &p) {
                             return QStringLiteral("%1_%2").arg(std::get<0>(p.param)).arg(std::get<1>(p.param)).toStdString();
                         });

} // namespace
