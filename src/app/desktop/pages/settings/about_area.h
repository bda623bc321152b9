#pragma once

#include <QWidget>

namespace corvela::desk {

// The version, the support address, who is signed in, and the keyboard shortcuts.
class AboutArea : public QWidget {
    Q_OBJECT
public:
    explicit AboutArea(QWidget *parent = nullptr);
};

} // namespace corvela::desk
