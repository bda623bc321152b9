#pragma once

#include <QList>
#include <QWidget>

namespace corvela {

class ElidedLabel;
class IconButton;
class NotificationBell;

// The top bar of every inner screen: back, the product caption, the bell when asked
// for, the screen's own controls, and the title.
class SubAppBar : public QWidget {
    Q_OBJECT
public:
    SubAppBar(const QString &title, QWidget *parent = nullptr, bool showBell = false, QList<QWidget *> actions = {});

    void setTitle(const QString &title);
    QString title() const;
    QString caption() const;
    IconButton *backButton() const { return back_; }
    NotificationBell *bell() const { return bell_; }

private:
    IconButton *back_;
    ElidedLabel *caption_;
    NotificationBell *bell_ = nullptr;
    ElidedLabel *title_;
};

} // namespace corvela
