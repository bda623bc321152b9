/*
 * Builds a sample window that shows many of the desktop controls together, with fixed data and no
 * services behind it. buildGallery applies the theme to the window first, then sets the navigation
 * pane beside a page whose body holds stat tiles, a form, charts and a detail pane. Tests find
 * single controls through the object names set here, so renaming one breaks those lookups. Two
 * small helpers turn a palette id into an appearance and a picture name into a path.
 */
#include "gallery.h"

#include "desktop/charts/labeled_bars.h"
#include "desktop/charts/revenue_trend.h"
#include "desktop/charts/stat_tile.h"
#include "desktop/controls/auto_suggest_box.h"
#include "desktop/controls/busy_button.h"
#include "desktop/controls/date_picker.h"
#include "desktop/controls/desktop_page.h"
#include "desktop/controls/detail_pane.h"
#include "desktop/controls/empty_state.h"
#include "desktop/controls/field.h"
#include "desktop/controls/field_row.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/info_bar.h"
#include "desktop/controls/nav_item.h"
#include "desktop/controls/number_box.h"
#include "desktop/controls/panel.h"
#include "desktop/controls/password_box.h"
#include "desktop/controls/person_avatar.h"
#include "desktop/controls/pill.h"
#include "desktop/controls/pill_toggle_group.h"
#include "desktop/controls/section_label.h"
#include "desktop/controls/status_badge.h"
#include "desktop/controls/toggle_switch.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "core/formatters/formatters.h"
#include "ui/order_status_pill.h"
#include "ui/skeletons.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela::test {

using namespace desk;

namespace {

QWidget *navPane(const Brand &brand, QWidget *parent) {
    auto *pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("navPane"));
    pane->setFixedWidth(256);
    // Has the plain widget paint the background given by its style sheet.
    pane->setAttribute(Qt::WA_StyledBackground);
    // The #navPane selector has to match the object name above; it also keeps the colour from
    // spreading to the items inside.
    pane->setStyleSheet(QStringLiteral("#navPane { background-color: %1; }").arg(brand.secondary.name()));
    auto *col = new QVBoxLayout(pane);
    col->setContentsMargins(16, 20, 16, 16);
    col->setSpacing(2);
    auto *name = new QLabel(QStringLiteral("Corvela"), pane);
    name->setFont(desktopFont(18, 800));
    name->setStyleSheet(QStringLiteral("color: white;"));
    col->addWidget(name);
    col->addSpacing(16);
    const std::pair<char16_t, const char *> items[] = {
        {glyphs::kDashboard, "Dashboard"}, {glyphs::kReceipt, "Orders"}, {glyphs::kPeople, "Customers"},
        {glyphs::kTrendingUp, "Reports"}};
    for (const auto &[icon, text] : items) {
        auto *item = new NavItem(icon, QString::fromLatin1(text), pane);
        // Gives names such as navOrders, built from the visible text.
        item->setObjectName(QStringLiteral("nav") + QString::fromLatin1(text));
        // One item is both selected and badged, so a single picture shows these states next to
        // plain items.
        if (QLatin1String(text) == QLatin1String("Orders")) {
            item->setChecked(true);
            item->setBadge(5);
        }
        col->addWidget(item);
    }
    // Takes up the spare height and so pushes Notifications and Settings to the bottom of the
    // pane.
    col->addStretch(1);
    auto *notes = new NavItem(glyphs::kNotifications, QStringLiteral("Notifications"), pane);
    notes->setBadge(3);
    col->addWidget(notes);
    col->addWidget(new NavItem(glyphs::kSettings, QStringLiteral("Settings"), pane));
    return pane;
}

// The grid has three columns: amount, customer and password in the first row, the date and a
// method group two columns wide in the second, and the buttons across all three in the last. The
// fields get their parent when the grid takes them, because it is already installed on content.
QWidget *formPanel(QWidget *parent) {
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    auto *amount = new NumberBox;
    amount->setObjectName(QStringLiteral("galleryAmount"));
    // Equal to the balance due in the detail pane, so the note under the field shows an amount of
    // zero left.
    amount->setValue(48);
    amount->setPlaceholderText(QStringLiteral("0.00"));
    grid->addWidget(new Field(QStringLiteral("Amount (GH\u20B5)"), amount, QStringLiteral("Balance after: ") + formatAmount(0)),
                    0, 0);
    auto *suggest = new AutoSuggestBox;
    suggest->setObjectName(QStringLiteral("gallerySuggest"));
    suggest->setPlaceholderText(QStringLiteral("Search customers"));
    suggest->setSuggestions({QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Asante")});
    // The amount field is taller because of its note; aligning its neighbours to the top keeps
    // them level with it instead of stretching them over the row.
    grid->addWidget(new Field(QStringLiteral("Customer"), suggest), 0, 1, Qt::AlignTop);
    auto *password = new PasswordBox;
    password->setObjectName(QStringLiteral("galleryPassword"));
    password->setText(QStringLiteral("secret"));
    grid->addWidget(new Field(QStringLiteral("Password"), password), 0, 2, Qt::AlignTop);
    // A fixed date, so the pictures do not change from day to day.
    auto *date = new DatePicker(QDate(2026, 12, 14));
    date->setObjectName(QStringLiteral("galleryDate"));
    grid->addWidget(new Field(QStringLiteral("Pickup date"), date), 1, 0);
    auto *method = new PillToggleGroup({QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Mobile money")}, 2);
    method->setObjectName(QStringLiteral("galleryMethod"));
    grid->addWidget(new Field(QStringLiteral("Method"), method), 1, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *toggle = new ToggleSwitch(QStringLiteral("Print receipt"));
    toggle->setObjectName(QStringLiteral("galleryToggle"));
    toggle->setChecked(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("galleryCancel"));
    auto *save = new QPushButton(QStringLiteral("Record payment"));
    save->setObjectName(QStringLiteral("gallerySave"));
    // Qt matches style sheet selectors on a dynamic property when the widget is polished, so the
    // role is set while the button is being built; a later change would need a repolish.
    save->setProperty("role", QStringLiteral("filled"));
    save->setIcon(glyphIcon(glyphs::kPayments, Qt::white, 16, 4));
    auto *busy = new BusyButton(QStringLiteral("Saving"));
    busy->setObjectName(QStringLiteral("galleryBusy"));
    busy->setMinimumWidth(96);
    // Left busy for good, so that the picture catches this state.
    busy->setBusy(true);
    buttons->addWidget(toggle);
    // Keeps the switch at the left and moves the three buttons to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    buttons->addWidget(busy);
    grid->addLayout(buttons, 2, 0, 1, 3);
    return new Panel(QStringLiteral("Record payment"), content, new Pill(QStringLiteral("Unpaid"), kCritical), parent);
}

QWidget *detailPane(QWidget *parent) {
    auto *print = new QPushButton(QStringLiteral("Print"));
    print->setIcon(glyphIcon(glyphs::kPrint, kTextPrimary, 16, 4));
    auto *pay = new QPushButton(QStringLiteral("Record payment"));
    pay->setProperty("role", QStringLiteral("filled"));
    auto *customer = new QWidget;
    auto *row = new QHBoxLayout(customer);
    row->setContentsMargins(0, 4, 0, 4);
    row->addWidget(new PersonAvatar(QStringLiteral("Ama Mensah"), 36));
    auto *name = new QLabel(QStringLiteral("Ama Mensah"));
    name->setFont(desktopTextStyles().strongBody.font());
    row->addWidget(name, 1);
    row->addWidget(new StatusBadge(OrderStatus::Ready));
    // The order of this list is the order in which DetailPane is given its content; more is
    // appended below.
    QList<QWidget *> children{customer,
                              new SectionLabel(QStringLiteral("Order")),
                              new FieldRow(QStringLiteral("Note"), QString()),
                              new SectionLabel(QStringLiteral("Payment")),
                              new FieldRow(QStringLiteral("Total"), formatAmount(78)),
                              new FieldRow(QStringLiteral("Balance due"), formatAmount(48), true)};
    auto *statuses = new QWidget;
    auto *pills = new QHBoxLayout(statuses);
    pills->setContentsMargins(0, 8, 0, 0);
    pills->setSpacing(6);
    // One pill for each entry of kOrderStatuses, so a status added there shows up here without
    // further change.
    for (OrderStatus s : kOrderStatuses) pills->addWidget(new OrderStatusPill(s));
    pills->addStretch(1);
    children << new SectionLabel(QStringLiteral("Statuses")) << statuses;
    auto *info = new InfoBar(InfoBarSeverity::Info, QStringLiteral("Note"), QStringLiteral("Queued until online."));
    // Makes the bar differ from one that the user can dismiss.
    info->setClosable(false);
    children << info << new SectionLabel(QStringLiteral("Orders by status"))
             << new LabeledBars({{QStringLiteral("Pending"), 4, QColor(0xB4, 0x53, 0x09)},
                                 {QStringLiteral("Washing"), 7, QColor(0x92, 0x53, 0x37)},
                                 {QStringLiteral("Ready"), 3, QColor(0x36, 0x5A, 0x3A)},
                                 {QStringLiteral("Delivered"), 11, QColor(0x71, 0x6F, 0x65)}})
             << new SectionLabel(QStringLiteral("Loading")) << new SkeletonList(2, false, {}, true);
    // The callback does nothing, and neither button is connected: the pane is there to be looked
    // at.
    return new DetailPane(QStringLiteral("ORD-1A2B3C4D"), QStringLiteral("Placed 09:12 by Kofi"), [] {}, {print, pay},
                          children, parent);
}

} // namespace

// The id has to match exactly, including case; an unknown one gives the default appearance instead
// of an error. The result is a copy, so it does not depend on the preset list.
ShopAppearance galleryPalette(const QString &id) {
    for (const auto &[label, appearance] : ShopAppearance::presets())
        if (appearance.presetId == id) return appearance;
    return ShopAppearance::defaultAppearance();
}

// The folder macro has to expand to a string literal, because it is joined to "/" at compile time.
// No folder is created here.
QString galleryPicture(const QString &name) { return QStringLiteral(CORVELA_PICTURES_DIR "/") + name; }

// The caller owns the window and receives it hidden. It can be shown alone or released into
// another window's layout, where it serves as the interface.
std::unique_ptr<QWidget> buildGallery(const ShopAppearance &appearance) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("gallery"));
    // Must come before Brand::of() below, which throws StateError when no theme is found at the
    // widget or above it.
    desktopTheme(appearance).applyTo(window.get());
    // Without this, a child widget placed in another window would not fill its own background with
    // the palette's window colour.
    window->setAutoFillBackground(true);
    window->resize(1280, 800);
    const Brand brand = Brand::of(window.get());

    auto *root = new QHBoxLayout(window.get());
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(navPane(brand, window.get()));

    // Has no parent yet; it is passed to the page further down.
    auto *body = new QWidget;
    auto *bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(16);
    // This layout belongs to no widget at first. What is added to it gets its parent when bodyRow,
    // already installed on body, takes the layout in.
    auto *main = new QVBoxLayout;
    main->setSpacing(12);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(16);
    tiles->addWidget(new StatTile(QStringLiteral("Revenue"), formatCedi(12480), QStringLiteral("Delivered this month"),
                                  glyphs::kTrendingUp, false));
    tiles->addWidget(new StatTile(QStringLiteral("Open orders"), QStringLiteral("12"), QStringLiteral("3 ready for pickup"),
                                  glyphs::kLaundry, true));
    main->addLayout(tiles);
    main->addWidget(formPanel(nullptr));
    auto *charts = new QHBoxLayout;
    charts->setSpacing(16);
    std::vector<MonthlyRevenue> months{{QStringLiteral("JUL"), 3200, false}, {QStringLiteral("AUG"), 4100, false},
                                       {QStringLiteral("SEP"), 2900, false}, {QStringLiteral("OCT"), 5200, false},
                                       {QStringLiteral("NOV"), 6100, false}, {QStringLiteral("DEC"), 4800, true}};
    auto *trend = new RevenueTrend(months, 110, window.get());
    // The stretch factors 3 and 2 share the row's width: of 600 pixels, about 360 go to the trend
    // and 240 to the customers, as far as their minimum sizes allow.
    charts->addWidget(new Panel(QStringLiteral("Revenue trend"), trend), 3);
    auto *add = new QPushButton(QStringLiteral("New order"));
    add->setIcon(glyphIcon(glyphs::kAdd, Qt::white, 16, 4));
    charts->addWidget(new Panel(QStringLiteral("Customers"), new EmptyState(glyphs::kPeople, QStringLiteral("No customers"), {}, add)),
                      2);
    main->addLayout(charts);
    // Collects the spare height below the charts, so the rows above keep their natural height.
    main->addStretch(1);
    // Only the main column has a stretch factor, so it takes the width that the detail pane
    // leaves.
    bodyRow->addLayout(main, 1);
    bodyRow->addWidget(detailPane(nullptr));

    // The window owns the three actions. None is connected to anything, so triggering one has no
    // effect in the gallery.
    auto *newOrder = new QAction(glyphIcon(glyphs::kAdd, kTextPrimary, 16, 4), QStringLiteral("New order"), window.get());
    auto *refresh = new QAction(glyphIcon(glyphs::kRefresh, kTextPrimary, 16, 4), QStringLiteral("Refresh"), window.get());
    auto *exportList = new QAction(QStringLiteral("Export"), window.get());
    // The heading is fixed text and is not worked out from the current date. QMargins takes left,
    // top, right, bottom.
    auto *page = new DesktopPage(QStringLiteral("Good morning"), QStringLiteral("Monday 14 December \u00b7 12 open orders"),
                                 {newOrder, refresh, exportList}, body, new Pill(QStringLiteral("Owner"), brand.primary),
                                 window.get(), QMargins(36, 0, 24, 12));
    page->setObjectName(QStringLiteral("galleryPage"));
    // With no margins or spacing in the root row, the page gets all that the navigation pane
    // leaves: 1280 - 256 = 1024 pixels at the starting size.
    root->addWidget(page, 1);
    return window;
}

} // namespace corvela::test
