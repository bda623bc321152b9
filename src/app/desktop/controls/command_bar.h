#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QToolButton;

namespace corvela::desk {

class MenuFlyout;

// A row of command buttons from the left; the entries that do not fit move into the
// "…" overflow menu.
class CommandBar : public QWidget {
    Q_OBJECT
public:
    explicit CommandBar(const QList<QAction *> &commands, QWidget *parent = nullptr);

    QList<QAction *> overflowActions() const;
    QToolButton *moreButton() const { return more_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    QList<QAction *> commands_;
    QList<QToolButton *> buttons_;
    QToolButton *more_;
    MenuFlyout *menu_;
};

} // namespace corvela::desk
