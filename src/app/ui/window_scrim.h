#pragma once

#include <QWidget>

namespace corvela {

// The dimmed window behind a dialog: a child of that window over all of it, following its
// size, so that it also stops clicks on the window while it lives. Named "dialogScrim".
class WindowScrim : public QWidget {
public:
    explicit WindowScrim(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace corvela
