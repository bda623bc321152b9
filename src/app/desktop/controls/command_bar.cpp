/*
 * Lays out one tool button per action by hand and puts the actions that do not fit in a menu
 * behind the more button. A resize or a change to an action runs relayout(), which places the
 * buttons and refills the menu from scratch. buttons_ and commands_ run in parallel, so one index
 * names a button and its action.
 */
#include "desktop/controls/command_bar.h"

#include "desktop/controls/icons.h"
#include "desktop/controls/menu_flyout.h"
#include "desktop/desktop_colors.h"

#include <QAction>
#include <QResizeEvent>
#include <QToolButton>

namespace corvela::desk {

namespace {
constexpr int kGap = 4;
}

CommandBar::CommandBar(const QList<QAction *> &commands, QWidget *parent)
    : QWidget(parent), commands_(commands), menu_(new MenuFlyout(this)) {
    setObjectName(QStringLiteral("commandBar"));
    for (QAction *action : commands_) {
        auto *b = new QToolButton(this);
        b->setDefaultAction(action);
        b->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(20, 16));
        b->setProperty("role", QStringLiteral("command"));
        buttons_.append(b);
        // A command that changes its text ("Mark Washing") needs its width again.
        connect(action, &QAction::changed, this, [this] {
            updateGeometry();
            relayout();
        });
    }
    more_ = new QToolButton(this);
    more_->setObjectName(QStringLiteral("commandBarMore"));
    more_->setText(QStringLiteral("\u2026"));
    more_->setIcon(glyphIcon(glyphs::kMore, kTextPrimary, 18));
    more_->setIconSize(QSize(18, 18));
    more_->setToolTip(QStringLiteral("More"));
    more_->setAccessibleName(QStringLiteral("More"));
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setMenu(menu_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The width for showing every button, with no room counted for the more button, which is then
// hidden.
QSize CommandBar::sizeHint() const {
    int w = 0, h = more_->sizeHint().height();
    for (QToolButton *b : buttons_) {
        w += b->sizeHint().width() + kGap;
        h = std::max(h, b->sizeHint().height());
    }
    return {w, h};
}

// Lets a layout shrink the bar until only the more button is left.
QSize CommandBar::minimumSizeHint() const { return {more_->sizeHint().width(), sizeHint().height()}; }

QList<QAction *> CommandBar::overflowActions() const { return menu_->actions(); }

void CommandBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void CommandBar::relayout() {
    const int h = height();
    int total = 0;
    for (QToolButton *b : buttons_) total += b->sizeHint().width() + kGap;
    // The total has a gap after the last button too, taken off here: three 100 px buttons total
    // 312 and fit in 308. At 307, with a 30 px more button, the limit is 273; the third would end
    // at 308 and goes to the menu.
    const bool overflow = total - kGap > width();
    const int limit = overflow ? width() - more_->sizeHint().width() - kGap : width();
    menu_->clear();
    int x = 0;
    bool full = false;
    for (int i = 0; i < buttons_.size(); ++i) {
        QToolButton *b = buttons_[i];
        const int w = b->sizeHint().width();
        if (!full && x + w <= limit) {
            b->setGeometry(x, (h - b->sizeHint().height()) / 2, w, b->sizeHint().height());
            b->show();
            x += w + kGap;
        } else {
            // Once one button overflows, the later ones follow even if they would fit, so the
            // commands keep their order.
            full = true;
            b->hide();
            menu_->addAction(commands_[i]);
        }
    }
    more_->setVisible(!menu_->isEmpty());
    if (more_->isVisible()) {
        const QSize s = more_->sizeHint();
        more_->setGeometry(x, (h - s.height()) / 2, s.width(), s.height());
    }
}

} // namespace corvela::desk
