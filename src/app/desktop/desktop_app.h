#pragma once

#include <QWidget>

namespace corvela {

// The desktop interface's root. Until the shell lands it shows only the product name.
class DesktopApp : public QWidget {
    Q_OBJECT
public:
    explicit DesktopApp(QWidget *parent = nullptr);
    static const QString kKey;   // "desktop"
    static const QString kTitle; // "Corvela"
};

} // namespace corvela
