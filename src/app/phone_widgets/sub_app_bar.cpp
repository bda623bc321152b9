/*
 * Assembles the top bar of an inner screen: a back button, a centred caption, an optional bell and
 * the caller's actions in one row, with the title passed beside it to frameAppBar(). The
 * constructor builds the whole bar; afterwards setTitle() changes the title's text, while the
 * caption is fixed.
 */
#include "phone_widgets/sub_app_bar.h"

#include "phone_widgets/app_bar_frame.h"
#include "phone_widgets/elided_label.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/notification_bell.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_platform.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace corvela {

SubAppBar::SubAppBar(const QString &title, QWidget *parent, bool showBell, QList<QWidget *> actions) : QWidget(parent) {
    setObjectName(QStringLiteral("subAppBar"));
    back_ = new IconButton(phoneGlyphs::kBack, QStringLiteral("Back"), this);
    back_->setObjectName(QStringLiteral("backButton"));
    connect(back_, &QAbstractButton::clicked, this, [this] {
        // Looked up at the tap, since the bar may be built before it is placed under a navigator;
        // without one the tap does nothing.
        if (auto *navigator = PhoneNavigator::of(this)) navigator->pop();
    });
    caption_ = new ElidedLabel(QStringLiteral("CORVELA"), 1, this);
    caption_->setObjectName(QStringLiteral("caption"));
    QFont mono = phoneMonoFont(11, 700);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    caption_->setFont(mono);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setColor(kMutedGrey);
    title_ = appBarTitle(this, title);
    title_->setObjectName(QStringLiteral("title"));

    auto *row = new QHBoxLayout;
    row->addWidget(back_);
    // The stretch gives the caption the spare width, which pushes the bell and the actions to the
    // right edge.
    row->addWidget(caption_, 1);
    if (showBell) {
        bell_ = new NotificationBell(this);
        row->addWidget(bell_);
    }
    // The actions follow the bell in list order, and the row's layout makes them children of the
    // widget it is installed on.
    for (QWidget *action : actions) row->addWidget(action);
    // Keeps the caption centred over the bar when nothing sits at the right.
    if (!showBell && actions.isEmpty()) row->addSpacing(back_->width());
    // The row was created without a parent, so it is handed over here once its contents are
    // complete.
    frameAppBar(this, row, title_);
}

void SubAppBar::setTitle(const QString &title) { title_->setText(title); }
QString SubAppBar::title() const { return title_->text(); }
QString SubAppBar::caption() const { return caption_->text(); }

} // namespace corvela
