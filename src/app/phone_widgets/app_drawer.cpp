/*
 * Draws a side menu as a child widget that covers its host: a dimmed backdrop with a panel at the
 * left edge. The entries are worked out from the session when the drawer is constructed and become
 * one button each. Choosing an entry closes the drawer and then asks the navigator to open the
 * entry's path; a press beside the panel just closes it. The drawer follows the host's size
 * through an event filter, and is found again by its object name.
 */
#include "phone_widgets/app_drawer.h"

#include "core/data/app_data.h"
#include "core/data/perms.h"
#include "core/navigations/route_request.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "ui/laundry_theme.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela {

namespace {
constexpr int kPanelWidth = 304;
const char *kDrawerName = "appDrawer";
} // namespace

QList<AppDrawer::Entry> AppDrawer::entries() {
    using namespace paths;
    QList<Entry> out;
    // A session without a cached user counts as the owner's.
    const bool owner = !AppData::cacheUser();
    if (owner) out << Entry{QStringLiteral("Branch Management"), kBranchManagement, phoneGlyphs::kStore};
    if (Perms::seesStaff()) out << Entry{QStringLiteral("Staff Management"), kStaffManagement, phoneGlyphs::kPeople};
    out << Entry{QStringLiteral("Attendance"), kStaffAttendance, phoneGlyphs::kClock}
        << Entry{QStringLiteral("Analytics"), kAnalytics, phoneGlyphs::kChart}
        << Entry{QStringLiteral("Settings"), kSettings, phoneGlyphs::kSettings};
    return out;
}

AppDrawer *AppDrawer::openDrawer(QWidget *place) {
    // The search goes by type and object name through the whole window, so the name set in the
    // constructor must stay the same constant.
    return place ? place->window()->findChild<AppDrawer *>(QString::fromLatin1(kDrawerName)) : nullptr;
}

AppDrawer *AppDrawer::openOver(QWidget *place) {
    PhoneNavigator *navigator = PhoneNavigator::of(place);
    // The navigator's parent is preferred as host, so that the drawer lies over the navigator
    // itself; without one the whole window is covered.
    QWidget *host = navigator && navigator->parentWidget() ? navigator->parentWidget() : place->window();
    // A drawer that is already open goes first, so that two backdrops don't stack.
    if (AppDrawer *open = openDrawer(place)) open->close();
    auto *drawer = new AppDrawer(host, navigator);
    drawer->show();
    drawer->raise();
    return drawer;
}

AppDrawer::AppDrawer(QWidget *host, PhoneNavigator *navigator)
    : QWidget(host), navigator_(navigator), entries_(entries()) {
    setObjectName(QString::fromLatin1(kDrawerName));
    // Applies to QWidget::close(), which isn't virtual. The close() of this class hides that one
    // and arranges the deletion itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(host->rect());
    // No layout manages the drawer, so it has to watch the host to learn of a new size.
    host->installEventFilter(this);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("drawerPanel"));
    setRole(panel_, "screen");
    auto *column = new QVBoxLayout(panel_);
    column->setContentsMargins(20, 36, 20, 20);
    column->setSpacing(6);

    // Header: the product tile.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *tile = new QLabel(glyph(phoneGlyphs::kLaundry), panel_);
    tile->setObjectName(QStringLiteral("drawerTile"));
    tile->setFont(phoneIconFont(26));
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(48, 48);
    // The colours are read once and written into the style sheets; an open drawer keeps them.
    const LaundryColors colors = MainAppColors::of(host);
    tile->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border-radius: 14px;")
                            .arg(colors.kPrimaryColor().name(), ShopAppearance::foreground(colors.kPrimaryColor()).name()));
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    auto *name = new QLabel(QStringLiteral("Corvela"), panel_);
    name->setObjectName(QStringLiteral("drawerBusinessName"));
    name->setFont(phoneFont(22, 800));
    auto *subtitle = new QLabel(QStringLiteral("Business Management"), panel_);
    subtitle->setFont(phoneFont(12, 500));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    names->addWidget(name);
    names->addWidget(subtitle);
    header->addWidget(tile);
    header->addLayout(names, 1);
    column->addLayout(header);
    column->addSpacing(24);

    auto *caption = new QLabel(QStringLiteral("MANAGEMENT"), panel_);
    QFont captionFont = phoneFont(11, 800);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    caption->setFont(captionFont);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    column->addWidget(caption);
    column->addSpacing(4);

    for (const Entry &entry : entries_) {
        // Icon and label in labels of their own: an icon glyph inline in the text sits
        // off the text's middle and at the text's small size.
        auto *button = new QPushButton(panel_);
        button->setObjectName(QStringLiteral("drawerEntry"));
        button->setAccessibleName(entry.label);
        button->setProperty("entryLabel", entry.label);
        button->setProperty("laundryRole", QStringLiteral("drawerEntry"));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 14px;"
                                             " min-height: 48px; }"
                                             " QPushButton:hover { background: %1; }")
                                  .arg(withAlpha(colors.kPrimaryColor(), 0.08).name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(button);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(14);
        auto *icon = new QLabel(glyph(entry.glyph), button);
        icon->setFont(phoneIconFont(22));
        icon->setFixedWidth(24);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colors.kPrimaryColor().name()));
        auto *text = new QLabel(entry.label, button);
        text->setFont(phoneFont(15, 600));
        text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colors.kTextColor().name()));
        // The labels cover most of the button; letting the mouse through makes a tap on them land
        // on the button.
        for (QLabel *part : {icon, text}) part->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        row->addWidget(text, 1);
        // The entry is captured by value, since the loop's reference ends with the loop.
        connect(button, &QPushButton::clicked, this, [this, entry] { choose(entry); });
        column->addWidget(button);
    }
    column->addStretch(1);
    auto *version = new QLabel(QStringLiteral("Version 1.0.0"), panel_);
    version->setObjectName(QStringLiteral("drawerVersion"));
    version->setFont(phoneFont(12, 500));
    version->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    column->addWidget(version);
    // Places the panel before the first show: a hidden widget gets its resize event only when it
    // is about to be shown. The handler doesn't read its event, so null will do.
    resizeEvent(nullptr);
}

QStringList AppDrawer::entryLabels() const {
    QStringList out;
    for (const Entry &entry : entries_) out << entry.label;
    return out;
}

void AppDrawer::choose(const Entry &entry) {
    // Both are copied out first, so nothing after close() depends on the drawer or on the entry,
    // which lives in the button's connection. The guarded pointer turns null if the navigator is
    // destroyed meanwhile, and the choice then only closes the drawer.
    QPointer<PhoneNavigator> navigator = navigator_;
    const QString path = entry.path;
    close();
    if (navigator) navigator->open(RouteRequest::to(path));
}

void AppDrawer::close() {
    // Hidden at once but deleted from the event loop, because the call may come from a button's
    // click or from the drawer's own mouse handler, which still have to return into living
    // objects.
    hide();
    deleteLater();
}

void AppDrawer::mousePressEvent(QMouseEvent *event) {
    // The event position and the panel's geometry are both in drawer coordinates. The press stays
    // accepted either way, so it doesn't travel on to the host.
    if (!panel_->geometry().contains(event->position().toPoint())) close();
}

void AppDrawer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Black at 138 of 255, about 54 percent.
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

void AppDrawer::resizeEvent(QResizeEvent *) {
    // 85 percent of the width, capped: a drawer 320 wide gives a panel of 272, one 400 wide would
    // give 340 and gets 304.
    panel_->setGeometry(0, 0, std::min(kPanelWidth, int(width() * 0.85)), height());
}

bool AppDrawer::eventFilter(QObject *watched, QEvent *event) {
    // The new geometry leads to resizeEvent(), which fits the panel. Returning false lets the host
    // handle its own event as usual.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
}

} // namespace corvela
