#pragma once

#include "desktop/desktop_services.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace corvela {

struct DesktopTheme;

namespace desk {
class DesktopAuthPage;
class DesktopShell;
} // namespace desk

// The desktop interface's root: the sign-in page in the default colours while nobody is
// signed in, otherwise the shell of the bound shop in that shop's colours. It follows
// the sign-in state and the application data's revision; a new shop gets a new shell.
class DesktopApp : public QWidget {
    Q_OBJECT
public:
    explicit DesktopApp(QWidget *parent = nullptr, DesktopServices services = {});
    ~DesktopApp() override;

    static const QString kKey;   // "desktop"
    static const QString kTitle; // "Corvela"

    QWidget *home() const { return home_; }
    desk::DesktopShell *shell() const;
    desk::DesktopAuthPage *authPage() const;
    // The key of the shell shown: the bound shop, or "shop" when none is bound.
    QString shellKey() const { return shellKey_; }
    std::shared_ptr<const DesktopTheme> theme() const { return theme_; }

    void rebuild();

private:
    void setHome(QWidget *home);
    void scheduleRebuild();

    DesktopServices services_;
    QPointer<QWidget> home_;
    QString shellKey_;
    std::shared_ptr<const DesktopTheme> theme_;
    bool rebuildPending_ = false;
};

} // namespace corvela
