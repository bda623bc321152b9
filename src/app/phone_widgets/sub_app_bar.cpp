#include "phone_widgets/sub_app_bar.h"

#include "phone_widgets/app_bar_height.h"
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
    setRole(this, "appBar");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(appBarHeight(PhonePlatform::instance().textScale()));
    connect(&PhonePlatform::instance(), &PhonePlatform::textScaleChanged, this,
            [this](double scale) { setFixedHeight(appBarHeight(scale)); });

    back_ = new IconButton(phoneGlyphs::kBack, QStringLiteral("Back"), this);
    back_->setObjectName(QStringLiteral("backButton"));
    connect(back_, &QAbstractButton::clicked, this, [this] {
        if (auto *navigator = PhoneNavigator::of(this)) navigator->pop();
    });
    caption_ = new ElidedLabel(QStringLiteral("CORVELA"), 1, this);
    caption_->setObjectName(QStringLiteral("caption"));
    QFont mono = phoneMonoFont(11, 700);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    caption_->setFont(mono);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setColor(kMutedGrey);
    title_ = new ElidedLabel(title, 1, this);
    title_->setObjectName(QStringLiteral("title"));
    QFont big = phoneFont(30, 800);
    big.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    title_->setFont(big);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(back_);
    row->addWidget(caption_, 1);
    if (showBell) {
        bell_ = new NotificationBell(this);
        row->addWidget(bell_);
    }
    for (QWidget *action : actions) row->addWidget(action);
    // Keeps the caption centred over the bar when nothing sits at the right.
    if (!showBell && actions.isEmpty()) row->addSpacing(back_->width());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    column->addLayout(row);
    column->addWidget(title_);
}

void SubAppBar::setTitle(const QString &title) { title_->setText(title); }
QString SubAppBar::title() const { return title_->text(); }
QString SubAppBar::caption() const { return caption_->text(); }

} // namespace corvela
