/*
 * Lays out the settings page as one scrolling column of cards whose tiles open routes through the
 * PhoneNavigator around the view, and runs the sign-out. A data revision leads to refresh(), which
 * updates the existing profile card and one owner-only row without rebuilding the page. Sign-out
 * is a coroutine that flushes, counts the queued changes, asks, and then ends the session. It
 * holds the view through a QPointer, because the view can be destroyed during a wait, and busy_
 * keeps a second sign-out from starting.
 */
#include "features/settings/views/settings_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/db/app_database.h"
#include "core/navigations/route_request.h"
#include "core/navigations/route_table.h"
#include "features/auth/data/auth_state.h"
#include "features/auth/views/auth_services.h"
#include "features/settings/views/settings_profile_card.h"
#include "features/settings/views/settings_refresh.h"
#include "features/settings/views/settings_section_card.h"
#include "features/settings/views/settings_tile.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_alert_dialog.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/scroll_column.h"
#include "phone_widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela {

namespace {

namespace icons {
inline constexpr char16_t kBusiness = 0xE0AF;
inline constexpr char16_t kSchedule = 0xE8B5;
inline constexpr char16_t kMoney = 0xE227;
inline constexpr char16_t kReceipt = 0xE8B0;
inline constexpr char16_t kShield = 0xE8E8;
inline constexpr char16_t kPalette = 0xE40A;
inline constexpr char16_t kBell = 0xE7F5;
inline constexpr char16_t kStorage = 0xE1DB;
inline constexpr char16_t kHelp = 0xE8FD;
inline constexpr char16_t kInfo = 0xE88F;
inline constexpr char16_t kLogout = 0xE879;
} // namespace icons

const QColor kLogoutRed(0xDC, 0x26, 0x26);

} // namespace

SettingsView::SettingsView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SettingsView"));
    setRole(this, "screen");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("settingsBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    auto *back = new IconButton(phoneGlyphs::kBack, QStringLiteral("Back"), bar);
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        // Looked up on the click, so the view can be built before it is placed inside a navigator;
        // without one the button does nothing.
        if (auto *navigator = PhoneNavigator::of(this)) navigator->pop();
    });
    auto *title = new QLabel(QStringLiteral("Make it yours"), bar);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(phoneFont(20, 800));
    barRow->addWidget(back);
    barRow->addWidget(title, 1);
    layout->addWidget(bar);
    auto *line = new QWidget(this);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground, true);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(kHairline.name()));
    layout->addWidget(line);

    auto *scroll = makeScrollColumn(QStringLiteral("settingsScroll"), this);
    layout->addWidget(scroll, 1);
    QWidget *content = centredContent(scroll, 640, {16, 16, 16, 32});
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);

    card_ = new SettingsProfileCard(content);
    connect(card_, &QAbstractButton::clicked, this, [this] { open(paths::kBusinessProfile); });
    col->addWidget(card_);

    // The tiles are created without a parent and handed over through section(). The path is
    // captured by value, because the click comes long after this constructor has returned.
    auto tileTo = [this](char16_t icon, const QString &label, const QString &path) {
        auto *tile = new SettingsTile(icon, label);
        connect(tile, &SettingsTile::clicked, this, [this, path] { open(path); });
        return tile;
    };
    // Kept in a member because refresh() addresses its rows by position: 0 is Business Profile, 1
    // Attendance Settings, 2 Currency. Currency is static, so it gets no click handler.
    business_ = section(QStringLiteral("BUSINESS"),
                        {tileTo(icons::kBusiness, QStringLiteral("Business Profile"), paths::kBusinessProfile),
                         tileTo(icons::kSchedule, QStringLiteral("Attendance Settings"), paths::kSettingsAttendance),
                         new SettingsTile(icons::kMoney, QStringLiteral("Currency"), QStringLiteral("GH₵"), true)});
    col->addWidget(business_);
    col->addWidget(section(
        QStringLiteral("OPERATIONS"),
        {tileTo(icons::kReceipt, QStringLiteral("Receipt Settings"), paths::kSettingsReceipt),
         tileTo(icons::kShield, QStringLiteral("Staff Permissions"), paths::kSettingsStaffPermissions)}));
    col->addWidget(section(QStringLiteral("PREFERENCES"),
                           {tileTo(icons::kPalette, QStringLiteral("Appearance"), paths::kAppearance),
                            tileTo(icons::kBell, QStringLiteral("Notifications"), paths::kSettingsNotifications)}));
    col->addWidget(section(QStringLiteral("DATA"),
                           {tileTo(icons::kStorage, QStringLiteral("Data & Export"), paths::kSettingsData)}));
    col->addWidget(section(QStringLiteral("ACCOUNT"),
                           {tileTo(icons::kHelp, QStringLiteral("Support"), paths::kSettingsSupport),
                            tileTo(icons::kInfo, QStringLiteral("About"), paths::kSettingsAbout)}));

    logout_ = new QPushButton(content);
    logout_->setObjectName(QStringLiteral("logoutButton"));
    // The caption is made of child labels, so the button has no text of its own from which a
    // screen reader could take a name.
    logout_->setAccessibleName(QStringLiteral("Logout"));
    logout_->setCursor(Qt::PointingHandCursor);
    logout_->setFixedHeight(48);
    const QString red = kLogoutRed.name();
    // HexArgb keeps the alpha. A plain name() would drop it and give the same #dc2626 as the
    // enabled colour.
    const QString faded = withAlpha(kLogoutRed, 0.45).name(QColor::HexArgb);
    logout_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1.5px solid %1;"
                                          " border-radius: 14px; }"
                                          "QPushButton:disabled { border-color: %2; }")
                               .arg(red, faded));
    auto *logoutRow = new QHBoxLayout(logout_);
    logoutRow->setContentsMargins(0, 0, 0, 0);
    logoutRow->setSpacing(8);
    auto *logoutIcon = new QLabel(glyph(icons::kLogout), logout_);
    logoutIcon->setFont(phoneIconFont(20));
    auto *logoutText = new QLabel(QStringLiteral("Logout"), logout_);
    logoutText->setObjectName(QStringLiteral("logoutText"));
    logoutText->setFont(phoneFont(15, 700));
    for (QLabel *label : {logoutIcon, logoutText}) {
        // Lets presses on the icon and the text reach the button underneath, so its whole area can
        // be clicked.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A label inside a button takes the button's text role, which the theme makes
        // light for filled buttons; this one sits on the page.
        label->setForegroundRole(QPalette::WindowText);
        // Disabling a widget disables its children too, so setBusy(true) fades both labels along
        // with the border.
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }"
                                            "QLabel:disabled { color: %2; }")
                                 .arg(red, faded));
    }
    logoutRow->addStretch(1);
    logoutRow->addWidget(logoutIcon);
    logoutRow->addWidget(logoutText);
    logoutRow->addStretch(1);
    // The coroutine gets a QPointer and not this, as it may still be waiting when the view is
    // gone.
    connect(logout_, &QPushButton::clicked, this,
            [this] { fireAndForget(logout(QPointer<SettingsView>(this)), QStringLiteral("Signing out")); });
    col->addWidget(logout_);

    auto *version = new QLabel(QStringLiteral("Version 1.0.0 (Stable)"), content);
    version->setObjectName(QStringLiteral("versionCaption"));
    version->setFont(phoneFont(12, 500));
    version->setAlignment(Qt::AlignCenter);
    version->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    col->addWidget(version);
    col->addStretch(1);

    // Connected before the profile refresh below starts, so a revision that arrives meanwhile is
    // not missed. The direct refresh() call gives the first fill and needs card_ and business_ to
    // exist already.
    connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, &SettingsView::refresh);
    refresh();
    refreshShopProfileQuietly();
}

QString SettingsView::logoutMessage(qint64 queued, bool serverOutOfReach) {
    // With queued at 0 the text says the data stays on the device; with 3 it begins "3 changes
    // haven't synced yet". When the server is out of reach, a space and the sentence about needing
    // a connection follow either text.
    const QString kept =
        queued == 0 ? QStringLiteral("Your shop data will stay on this device for your next login.")
                    : QString::number(queued) + QStringLiteral(" changes haven't synced yet. They'll sync next time you "
                                                               "sign in to this shop on this device.");
    return serverOutOfReach ? kept + QLatin1Char(' ') + AuthState::kSignInNeedsConnection : kept;
}

SettingsTile *SettingsView::tile(const QString &title) const {
    // Searches all descendants for an exact title match and returns the first one, so two tiles
    // with the same title could not be told apart here.
    for (auto *t : findChildren<SettingsTile *>())
        if (t->title() == title) return t;
    return nullptr;
}

SettingsSectionCard *SettingsView::section(const QString &title, const QList<SettingsTile *> &tiles) {
    QList<QWidget *> rows;
    for (auto *t : tiles) rows << t;
    return new SettingsSectionCard(title, rows);
}

void SettingsView::refresh() {
    card_->refresh();
    // Row 1 is Attendance Settings, by its place in the list given to section() in the
    // constructor. Adding or moving a row before it means changing this index too.
    business_->setRowVisible(1, AppData::isOwner());
}

void SettingsView::setBusy(bool busy) {
    busy_ = busy;
    // The disabled button stops further clicks and shows the faded style, while busy_ is what
    // logout() itself checks.
    logout_->setEnabled(!busy);
}

void SettingsView::open(const QString &path) {
    if (auto *navigator = PhoneNavigator::of(this)) navigator->open(RouteRequest::to(path));
}

QCoro::Task<void> SettingsView::logout(QPointer<SettingsView> self) {
    // No wait lies between this check and setBusy(true), so two calls cannot both get past it.
    if (!self || self->busy_) co_return;
    self->setBusy(true);
    std::exception_ptr failure;
    try {
        // The flush is awaited before the count, so the number shown in the question is read after
        // that work has finished.
        co_await AppData::flush();
        const qint64 queued = co_await AppData::db().opCount();
        // Nothing has been signed out yet, so leaving here just drops the question.
        if (!self) co_return;
        const QString message = logoutMessage(queued, authState().serverOutOfReach());
        const bool yes = co_await PhoneAlertDialog::ask(self, QStringLiteral("Log out?"), message,
                                                        QStringLiteral("Log out"));
        if (!yes || !self) {
            // This return skips the reset at the end of the function, so a declined question has
            // to enable the button again itself.
            if (self) self->setBusy(false);
            co_return;
        }
        // Found while the view is known to exist. The QPointer turns null if the navigator is
        // destroyed during the logout wait.
        QPointer<PhoneNavigator> navigator = PhoneNavigator::of(self);
        AuthRepository repository = auth::AuthServices::repository();
        co_await repository.logout();
        // Clearing the tokens has already signed the shared state out, so a screen
        // closed meanwhile leaves nothing undone.
        if (!self) co_return;
        authState().setLoggedIn(false);
        if (navigator) navigator->go(RouteRequests::login());
    } catch (...) {
        // Remembered so that the code after the try block can first check the view, then show the
        // message and clear the busy state in one place.
        failure = std::current_exception();
    }
    // Needed again because an exception may have come out of a wait during which the view was
    // destroyed, and moving to the login route may remove the view as well.
    if (!self) co_return;
    if (failure) SnackBar::show(self, QStringLiteral("Could not log out. Please try again."));
    self->setBusy(false);
}

} // namespace corvela
