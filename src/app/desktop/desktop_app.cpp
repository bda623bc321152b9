#include "desktop/desktop_app.h"

#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/auth/desktop_auth_page.h"
#include "desktop/shell/desktop_shell.h"
#include "features/auth/data/auth_state.h"
#include "features/settings/data/appearance_repository.h"

#include <QDialog>
#include <QLocale>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

namespace corvela {

const QString DesktopApp::kKey = QStringLiteral("desktop");
const QString DesktopApp::kTitle = QStringLiteral("Corvela");

namespace {

std::shared_ptr<const ShopAppearance> shopAppearance() {
    if (!AppData::initialised()) return nullptr;
    try {
        return AppData::appearance().appearance();
    } catch (...) {
        return nullptr;
    }
}

// Dialogs and menus that the old home opened lie over the window; they go with it.
void closeOverlays(QWidget *window) {
    for (QDialog *dialog : window->findChildren<QDialog *>())
        if (dialog->isVisible()) dialog->reject();
    for (QMenu *menu : window->findChildren<QMenu *>())
        if (menu->isVisible()) menu->close();
}

} // namespace

DesktopApp::DesktopApp(QWidget *parent, DesktopServices services) : QWidget(parent), services_(std::move(services)) {
    setObjectName(kKey);
    setWindowTitle(kTitle);
    setLocale(QLocale(QLocale::English));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, &DesktopApp::scheduleRebuild);
    connect(&authState(), &AuthState::changed, this, &DesktopApp::rebuild);
    rebuild();
}

DesktopApp::~DesktopApp() = default;

desk::DesktopShell *DesktopApp::shell() const { return qobject_cast<desk::DesktopShell *>(home_.data()); }
desk::DesktopAuthPage *DesktopApp::authPage() const { return qobject_cast<desk::DesktopAuthPage *>(home_.data()); }

void DesktopApp::scheduleRebuild() {
    // A refresh raises the revision many times in a row; one rebuild serves them all.
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (rebuildPending_) rebuild();
    });
}

void DesktopApp::rebuild() {
    rebuildPending_ = false;
    const bool signedIn = authState().isLoggedIn();
    // Nobody signed in: the built-in colours, whatever the last shop chose.
    auto theme = cachedDesktopTheme(signedIn ? shopAppearance() : nullptr);
    if (theme != theme_) {
        theme_ = theme;
        theme_->applyTo(this);
        update();
    }
    if (signedIn) {
        const QString key = AppData::cacheOwner().value_or(QStringLiteral("shop"));
        if (desk::DesktopShell *current = shell(); current && key == shellKey_) {
            current->refresh();
            return;
        }
        shellKey_ = key;
        setHome(new desk::DesktopShell(services_, this));
        return;
    }
    shellKey_.clear();
    if (!authPage()) setHome(new desk::DesktopAuthPage(services_, this));
}

void DesktopApp::setHome(QWidget *home) {
    if (QWidget *old = home_) {
        closeOverlays(window());
        old->hide();
        // The old home may be in the middle of its own signal (a sign-out, a sign-in).
        old->deleteLater();
    }
    home_ = home;
    layout()->addWidget(home);
    home->show();
}

} // namespace corvela
