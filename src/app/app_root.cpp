#include "app_root.h"

#include "desktop/desktop_app.h"
#include "phone_widgets/my_app.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace corvela {

AppRoot::AppRoot(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appRoot"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

QString AppRoot::chooseRoot(int windowWidth) {
#ifdef _WIN32
    Q_UNUSED(windowWidth);
    return DesktopApp::kKey;
#else
    return windowWidth > 0 && windowWidth < kPhoneMaxWidth ? MyApp::kKey : DesktopApp::kKey;
#endif
}

void AppRoot::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    rebuild();
}

void AppRoot::rebuild() {
    const QString key = chooseRoot(width());
    if (key == currentKey_ && current_) return;
    if (current_) {
        current_->hide();
        current_->deleteLater();
    }
    current_ = key == MyApp::kKey ? static_cast<QWidget *>(new MyApp(this)) : new DesktopApp(this);
    currentKey_ = key;
    layout()->addWidget(current_);
    if (!current_->windowTitle().isEmpty()) setWindowTitle(current_->windowTitle());
}

} // namespace corvela
