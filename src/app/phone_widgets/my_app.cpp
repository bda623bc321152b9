/*
 * Sets up the phone interface's root widget and keeps its theme in step with the session. Sign-in
 * changes and new data revisions both lead to rebuild(), which picks a theme and fades from the
 * old look if one was showing. The refresh policy gets the same sign-in changes plus the
 * platform's application state, and uses the refresh function from the options.
 */
#include "phone_widgets/my_app.h"

#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/phone_refresh_policy.h"
#include "features/auth/data/auth_state.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/data/appearance_sync.h"
#include "phone_widgets/app_transitions.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_platform.h"
#include "phone_widgets/phone_timings.h"
#include "ui/laundry_theme.h"

#include <QLocale>
#include <QResizeEvent>

namespace corvela {

const QString MyApp::kKey = QStringLiteral("phone");

namespace {
QCoro::Task<void> refreshShopColours() { co_await AppearanceSync::instance().refresh(); }
} // namespace

MyApp::Options MyApp::defaultOptions() {
    Options o;
    o.router = appRouter();
    o.auth = &authState();
    o.refreshColours = refreshShopColours;
    return o;
}

MyApp::MyApp(QWidget *parent) : MyApp(defaultOptions(), parent) {}

MyApp::MyApp(Options options, QWidget *parent) : QWidget(parent), options_(std::move(options)) {
    setObjectName(kKey);
    setWindowTitle(QStringLiteral("Corvela"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Runs before the navigator exists, so a theme is already applied when the first page is
    // built. There is no earlier theme yet, so no fade starts.
    rebuild();
    navigator_ = new PhoneNavigator(options_.router, this);
    fade_ = new AppTransitions(this);
    fade_->setObjectName(QStringLiteral("themeFade"));
    // Backing out of the last page starts again at the start location: a desktop window
    // has no launcher to fall back to.
    connect(navigator_, &PhoneNavigator::lastRoutePopped, this,
            [this] { navigator_->go(RouteRequest::to(options_.router.startLocation)); });

    AuthState *auth = options_.auth;
    PhoneRefreshPolicy::Session session;
    // These functions hold the bare pointer, so a given AuthState must outlive the policy. With
    // none, both answer false.
    session.isLoggedIn = [auth] { return auth && auth->isLoggedIn(); };
    session.offline = [auth] { return auth && auth->offline(); };
    policy_ = std::make_unique<PhoneRefreshPolicy>(session, options_.refreshColours, options_.refreshInterval);
    connect(&PhonePlatform::instance(), &PhonePlatform::applicationStateChanged, policy_.get(),
            &PhoneRefreshPolicy::lifecycleChanged);
    if (auth) {
        connect(auth, &AuthState::changed, policy_.get(), &PhoneRefreshPolicy::sessionChanged);
        connect(auth, &AuthState::changed, this, &MyApp::rebuild);
    }
    if (AppData::notifier()) connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, &MyApp::rebuild);
    policy_->start();
}

// Defined here because the unique_ptr needs the full PhoneRefreshPolicy type, which the header
// only declares.
MyApp::~MyApp() = default;

void MyApp::rebuild() {
    const bool signedIn = options_.auth && options_.auth->isLoggedIn();
    // The stored palette is asked for only when signed in and once the data is initialised;
    // otherwise a null appearance selects the theme.
    const std::shared_ptr<const ShopAppearance> appearance =
        signedIn && AppData::initialised() ? AppData::appearance().appearance() : nullptr;
    std::shared_ptr<const LaundryTheme> theme = cachedLaundryTheme(appearance);
    // Compares pointers, not colours: getting the same theme object back means nothing to do, so
    // frequent calls cause no repaint or fade.
    if (theme == theme_) return;
    // The old look fades out over the new one.
    const bool animate = theme_ && isVisible() && fade_;
    QPixmap before;
    // The picture has to be taken before applyTo(), or it would show the new look.
    if (animate) before = grab();
    theme_ = std::move(theme);
    theme_->applyTo(this);
    if (animate) fade_->start(before, false, PhoneTimings::current().themeChange, false, [] {});
}

void MyApp::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The navigator is not in a layout, so it is resized by hand; the fade needs this only while
    // it covers the window.
    navigator_->setGeometry(rect());
    if (fade_->isVisible()) fade_->setGeometry(rect());
}

} // namespace corvela
