#include "app_root.h"

#include "desktop/desktop_app.h"
#include "phone_widgets/my_app.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace corvela {

AppRoot::AppRoot(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appRoot"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A root made here would see the default width of a widget not yet in its window.
    setWindowTitle(QStringLiteral("Corvela"));
}

QString AppRoot::chooseRoot(int windowWidth) {
#ifdef _WIN32
    Q_UNUSED(windowWidth);
    return DesktopApp::kKey;
#else
    return windowWidth > 0 && windowWidth <= MyApp::kPhoneMaxWidth ? MyApp::kKey : DesktopApp::kKey;
#endif
}

void AppRoot::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Before the first show the size is not final yet.
    if (isVisible()) rebuild();
}

void AppRoot::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    rebuild();
}

void AppRoot::rebuild() {
    // The window's width: a central widget may not have been laid out to it yet.
    const QString key = chooseRoot(isWindow() ? width() : window()->width());
    if (key == currentKey_ && current_) return;
    if (current_) {
        current_->hide();
        current_->deleteLater();
    }
    current_ = key == MyApp::kKey ? static_cast<QWidget *>(new MyApp(this)) : new DesktopApp(this);
    currentKey_ = key;
    ++built_;
    layout()->addWidget(current_);
    current_->show();
    if (!current_->windowTitle().isEmpty()) setWindowTitle(current_->windowTitle());
}

} // namespace corvela
