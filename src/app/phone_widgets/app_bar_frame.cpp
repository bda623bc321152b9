/*
 * Gives an app bar its title font, its row-over-title layout and a fixed height that follows the
 * platform's text scale.
 */
#include "phone_widgets/app_bar_frame.h"

#include "phone_widgets/elided_label.h"
#include "phone_widgets/phone_platform.h"
#include "phone_widgets/phone_style.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace corvela {

// Scale 1.0 gives 124; 1.5 gives 124 + 2 * (45 - 30) = 154; 0.8 gives 112.
int appBarHeight(double textScale) { return int(std::lround(124 + 2 * (30 * textScale - 30))); }

ElidedLabel *appBarTitle(QWidget *bar, const QString &text) {
    auto *title = new ElidedLabel(text, 1, bar);
    QFont font = phoneFont(30, 800);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    title->setFont(font);
    return title;
}

void frameAppBar(QWidget *bar, QHBoxLayout *row, QWidget *title) {
    setRole(bar, "appBar");
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->setFixedHeight(appBarHeight(PhonePlatform::instance().textScale()));
    // With bar as the context object the connection ends when bar is destroyed, so the lambda
    // can't touch a dead widget.
    QObject::connect(&PhonePlatform::instance(), &PhonePlatform::textScaleChanged, bar,
                     [bar](double scale) { bar->setFixedHeight(appBarHeight(scale)); });
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    column->addLayout(row);
    column->addWidget(title);
}

} // namespace corvela
