/*
 * Plays a page change by painting one still picture at an opacity and offset that both derive from
 * progress_. The animation drives progress_ linearly between 0 and 1, and both a natural end and
 * an early one go through finished(), which hides the widget, drops the picture and runs the
 * callback.
 */
#include "phone_widgets/app_transitions.h"

#include "phone_widgets/phone_timings.h"

#include <QPainter>

#include <cmath>

namespace corvela {

AppTransitions::AppTransitions(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageTransition"));
    hide();
    animation_.setEasingCurve(QEasingCurve::Linear);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        progress_ = value.toDouble();
        update();
    });
    connect(&animation_, &QVariantAnimation::finished, this, &AppTransitions::finished);
}

void AppTransitions::start(QPixmap picture, bool forwards, std::chrono::milliseconds duration, bool slide,
                           std::function<void()> done) {
    // Runs the callback of a transition still under way before its state is overwritten.
    finishNow();
    picture_ = std::move(picture);
    slide_ = slide;
    done_ = std::move(done);
    progress_ = forwards ? 0.0 : 1.0;
    // Going back, the page beneath is already the live one: a tap while the old page
    // slides away is meant for it. Going forwards the page beneath is being left.
    setAttribute(Qt::WA_TransparentForMouseEvents, !forwards);
    setGeometry(parentWidget()->rect());
    show();
    raise();
    animation_.setDuration(int(std::max<long long>(1, duration.count())));
    animation_.setStartValue(progress_);
    animation_.setEndValue(forwards ? 1.0 : 0.0);
    animation_.start();
}

void AppTransitions::slideTransition(QPixmap picture, bool forwards, std::function<void()> done) {
    start(std::move(picture), forwards, PhoneTimings::current().pageTransition, true, std::move(done));
}

void AppTransitions::finishNow() {
    if (!done_) return;
    // Stopping midway emits no finished signal, hence the direct call.
    animation_.stop();
    finished();
}

// At progress 0.25 and a width of 400 the picture sits 300 pixels to the right.
int AppTransitions::offset() const { return slide_ ? int(std::lround((1.0 - progress_) * width())) : 0; }

void AppTransitions::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setOpacity(progress_);
    p.drawPixmap(offset(), 0, picture_);
}

void AppTransitions::finished() {
    progress_ = animation_.endValue().toDouble();
    hide();
    picture_ = {};
    // done_ is emptied before the call, so the callback may start the next transition without
    // being run again by finishNow().
    if (auto done = std::exchange(done_, nullptr)) done();
}

} // namespace corvela
