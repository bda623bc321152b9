#pragma once

#include "desktop/controls/card.h"

#include <QList>

class QAction;
class QLabel;

namespace corvela::desk {

class CommandBar;

// The frame of every desktop page: title and subtitle with an optional trailing control,
// the command bar when there are commands, and the body inside its padding. The page
// paints the shadows of the cards in its body.
class DesktopPage : public ShadowSurface {
    Q_OBJECT
public:
    DesktopPage(const QString &title, const QString &subtitle, const QList<QAction *> &commands, QWidget *body,
                QWidget *trailing = nullptr, QWidget *parent = nullptr, QMargins padding = {36, 0, 36, 28});

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    CommandBar *commandBar() const { return commandBar_; }
    QWidget *body() const { return body_; }

private:
    QLabel *title_;
    QLabel *subtitle_;
    CommandBar *commandBar_ = nullptr;
    QWidget *body_;
};

} // namespace corvela::desk
