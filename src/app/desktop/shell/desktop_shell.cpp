/*
 * Joins the navigation pane, the shared controller and one page at a time into the main widget of
 * the desktop. Pane clicks, shortcuts and requests from pages go to the controller, whose
 * changed() signal leads to refresh(); that works out the permitted sections afresh, updates the
 * pane and replaces the page only when the section differs. Server refreshes and sign-out are
 * coroutines started without waiting for them.
 */
#include "desktop/shell/desktop_shell.h"

#include "core/async/fire_and_forget.h"
#include "desktop/controls/nav_item.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/pages/settings/settings_page.h"
#include "desktop/shell/brand_header.h"
#include "desktop/shell/nav_pane.h"
#include "desktop/shell/section_pages.h"
#include "desktop/shell/shell_controller.h"
#include "desktop/shell/sign_out.h"
#include "desktop/shell/sync_status_line.h"
#include "features/auth/data/auth_state.h"
#include "features/notifications/data/notification_center.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace corvela::desk {

DesktopShell::DesktopShell(DesktopServices services, QWidget *parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("desktopShell"));
    // The shell holds the keyboard when nothing inside it does, so its shortcuts work.
    setFocusPolicy(Qt::ClickFocus);
    controller_ = new ShellController(this);
    // This must come before the first refresh(): pages look for the controller through their
    // parents and may do so while they are being constructed.
    ShellScope::install(this, controller_);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    pane_ = new NavPane(this);
    row->addWidget(pane_);
    host_ = new QWidget(this);
    host_->setObjectName(QStringLiteral("shellPageHost"));
    auto *hostLayout = new QVBoxLayout(host_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(host_, 1);

    connect(controller_, &ShellController::changed, this, &DesktopShell::refresh);
    connect(pane_, &NavPane::sectionChosen, this, [this](DesktopSection section) {
        // go() emits nothing when it refuses a section, for example when the role changed while
        // its item was still visible. The extra refresh() then brings the pane back in line; after
        // an accepted choice it finds the page already shown and keeps it.
        controller_->go(section);
        refresh();
    });
    connect(pane_, &NavPane::newOrderClicked, controller_, &ShellController::startNewOrder);
    connect(pane_, &NavPane::signOutClicked, this, &DesktopShell::signOut);
    connect(pane_, &NavPane::syncStatusClicked, this, &DesktopShell::showSyncSettings);
    NotificationCenter *center = &services_.notificationCenter();
    connect(center, &NotificationCenter::changed, this, &DesktopShell::updateBadge);
    addShortcuts();
    // Key events go to the widget that has the focus, not to the shell, so the filter has to sit
    // on the application.
    qApp->installEventFilter(this);

    timer_ = new QTimer(this);
    timer_->setInterval(services_.refreshInterval);
    connect(timer_, &QTimer::timeout, this, [this] {
        // A session opened with the saved credential has no server to ask.
        if (!authState().offline()) refreshFromServer();
    });
    timer_->start();

    refresh();
    updateBadge();
    refreshFromServer();
}

DesktopShell::~DesktopShell() {
    // Child widgets are deleted after this body, by the QWidget base class. Stopping the timer and
    // the filter first keeps both from reaching a half-destroyed shell.
    timer_->stop();
    qApp->removeEventFilter(this);
}

void DesktopShell::addShortcuts() {
    auto add = [this](QKeyCombination keys, auto slot) {
        // The shortcut works only while the shell or a widget inside it has the focus, which is
        // why showPage() and showEvent() take the focus when needed.
        auto *shortcut = new QShortcut(QKeySequence(keys), this, this, slot, Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
    };
    add(Qt::CTRL | Qt::Key_N, [this] { controller_->startNewOrder(); });
    add(Qt::CTRL | Qt::Key_F, [this] { controller_->focusSearch(); });
    add(QKeyCombination(Qt::Key_F5), [this] { refreshFromServer(); });
    // The position counts from zero: Ctrl+1 passes 0 and Ctrl+9 passes 8.
    for (int i = 0; i < 9; ++i) add(Qt::CTRL | Qt::Key(Qt::Key_1 + i), [this, i] { goToPosition(i); });
}

bool DesktopShell::eventFilter(QObject *watched, QEvent *event) {
    // Qt lets a keypad digit stand in for the digit row; Ctrl+1 to Ctrl+9 mean the row only.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool digit = key->key() >= Qt::Key_1 && key->key() <= Qt::Key_9;
        auto *target = qobject_cast<QWidget *>(watched);
        if (digit && (key->modifiers() & Qt::KeypadModifier) && target && (target == this || isAncestorOf(target))) {
            // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press instead
            // of matching shortcuts. Ctrl is not tested, so a plain keypad digit comes through
            // here too and still types normally.
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopShell::goToPosition(int position) {
    const QList<DesktopSection> navigation = navigationList();
    // Positions count the items visible to this session. With six items Ctrl+7 asks for position
    // 6, which is past the end and does nothing.
    if (position < navigation.size()) controller_->go(navigation.at(position));
}

void DesktopShell::refresh() {
    const QList<DesktopSection> navigation = navigationList();
    qsizetype selected = navigation.indexOf(controller_->section());
    // The index is -1 when the role no longer permits the selected section. The first entry,
    // Dashboard, is shown instead, but the controller keeps its own section, so a later refresh()
    // returns there once it is permitted again.
    if (selected < 0) selected = 0;
    pane_->sync(navigation, int(selected));
    pane_->header()->refresh();
    pane_->status()->refresh();
    showPage(navigation.at(selected));
}

void DesktopShell::showPage(DesktopSection section) {
    // Keeping the page preserves its input. The pointer is tested as well because it turns null if
    // the page was deleted elsewhere, and then a new one is needed.
    if (shown_ == section && page_) return;
    QWidget *old = page_;
    // This is read before the old page is hidden, because hiding a page takes the focus away from
    // the widgets in it.
    const bool focusInside = QApplication::focusWidget() && old && old->isAncestorOf(QApplication::focusWidget());
    // Cleared before the new page is made, since that page may register its own search box while
    // it is being built; clearing later would wipe it out.
    controller_->setSearchFocus(nullptr);
    if (old) {
        // Everything the old page held goes with it; it is deleted once the current
        // event (maybe one of its own buttons) has been handled.
        old->hide();
        old->deleteLater();
    }
    shown_ = section;
    page_ = makeSectionPage(section, host_, &services_.notificationCenter());
    page_->setObjectName(page_->objectName().isEmpty() ? QStringLiteral("page-") + sectionName(section)
                                                       : page_->objectName());
    host_->layout()->addWidget(page_);
    if (services_.pageTransition.count() > 0 && old) {
        auto *fade = new QGraphicsOpacityEffect(page_);
        page_->setGraphicsEffect(fade);
        auto *animation = new QPropertyAnimation(fade, "opacity", fade);
        animation->setDuration(int(services_.pageTransition.count()));
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        // The effect slows every repaint of the page: it goes when the fade ends.
        connect(animation, &QPropertyAnimation::finished, page_, [page = page_] {
            if (page) page->setGraphicsEffect(nullptr);
        });
        animation->start();
    }
    page_->show();
    // The focus moves only if it was on the old page or nowhere. Focus in the pane stays, so a
    // keyboard user keeps their place there.
    if (focusInside || !QApplication::focusWidget()) setFocus(Qt::OtherFocusReason);
}

void DesktopShell::updateBadge() { pane_->setUnread(services_.notificationCenter().unreadCount()); }

void DesktopShell::refreshFromServer() {
    fireAndForget(DesktopRefresh::instance().refreshAll(), QStringLiteral("Refreshing from the server"));
}

void DesktopShell::signOut() {
    // The guarded pointer lets the coroutine notice that the shell was destroyed during one of its
    // waits.
    fireAndForget(desk::signOut(QPointer<QWidget>(this), services_), QStringLiteral("Signing out"));
}

void DesktopShell::showSyncSettings() {
    controller_->go(DesktopSection::settings);
    // go() has already run refresh() through the changed() signal, so the settings page exists by
    // now. If a test factory supplied another kind of page, the cast gives null and nothing is
    // revealed.
    if (auto *settings = qobject_cast<SettingsPage *>(page_.data())) settings->reveal(QStringLiteral("sync"));
}

void DesktopShell::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Only the first show takes the focus; showing the window again leaves it where the user had
    // it.
    if (focusedOnce_) return;
    focusedOnce_ = true;
    setFocus(Qt::OtherFocusReason);
}

} // namespace corvela::desk
