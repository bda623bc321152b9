#pragma once

#include "desktop/desktop_services.h"
#include "desktop/shell/desktop_section.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QTimer;

namespace corvela::desk {

class NavPane;
class ShellController;

// The frame of the signed-in desktop: navigation pane, the page of the selected section,
// the shortcuts that work on every page, the refresh from the server (once on opening,
// then periodically in an online session) and sign-out.
class DesktopShell : public QWidget {
    Q_OBJECT
public:
    explicit DesktopShell(DesktopServices services = {}, QWidget *parent = nullptr);
    ~DesktopShell() override;

    ShellController *controller() const { return controller_; }
    NavPane *pane() const { return pane_; }
    QWidget *currentPage() const { return page_; }
    // The section whose page is shown (Dashboard while the selected one is not allowed).
    std::optional<DesktopSection> shownSection() const { return shown_; }
    QTimer *refreshTimer() const { return timer_; }

    // Brings the pane, header and page in line with the role, profile and selection now;
    // a page that stays keeps everything the user typed or chose.
    void refresh();
    void signOut();
    // Settings, with its sync area open and in view: where queued and refused changes are.
    void showSyncSettings();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addShortcuts();
    void goToPosition(int position);
    void showPage(DesktopSection section);
    void updateBadge();
    void refreshFromServer();

    DesktopServices services_;
    ShellController *controller_;
    NavPane *pane_;
    QWidget *host_;
    QPointer<QWidget> page_;
    std::optional<DesktopSection> shown_;
    QTimer *timer_;
    bool focusedOnce_ = false;
};

} // namespace corvela::desk
