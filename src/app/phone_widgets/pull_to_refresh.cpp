/*
 * Turns a downward mouse drag on a scroll area into a refresh, and is itself the spinner drawn
 * over it. The event filter measures the drag and calls start() on release; start() launches
 * run(), which clears the state once the refresh ends. refreshing_ spans that time and blocks a
 * second start.
 */
#include "phone_widgets/pull_to_refresh.h"

#include "core/async/fire_and_forget.h"
#include "ui/main_app_colors.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace corvela {

PullToRefresh::PullToRefresh(QAbstractScrollArea *column, Refresh refresh, bool showSpinner)
    : QWidget(column), watched_(column), viewport_(column->viewport()), column_(column), refresh_(std::move(refresh)),
      showSpinner_(showSpinner) {
    setObjectName(QStringLiteral("pullToRefresh"));
    // Presses on the spinner go through to the column.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    column->viewport()->installEventFilter(this);
    column->installEventFilter(this);
    hide();
}

// Returns false on every path, so the column still handles the events it is watched for.
bool PullToRefresh::eventFilter(QObject *watched, QEvent *event) {
    if (!watched_ || !viewport_) return false;
    if (watched == watched_ && event->type() == QEvent::Resize) place();
    if (watched != viewport_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // A drag counts only if it begins with the column scrolled to its top.
        tracking_ = e->button() == Qt::LeftButton && column_->verticalScrollBar()->value() == 0;
        pressY_ = int(e->position().y());
        pulled_ = 0;
        break;
    }
    case QEvent::MouseMove:
        if (tracking_) {
            pulled_ = std::max(0, int(static_cast<QMouseEvent *>(event)->position().y()) - pressY_);
            if (showSpinner_ && pulled_ > 0 && !refreshing_) {
                place();
                show();
                raise();
                update();
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (tracking_) {
            tracking_ = false;
            // A pull of exactly 80 is not enough; 81 is.
            const bool enough = pulled_ > kThreshold;
            pulled_ = 0;
            if (enough) start();
            else if (!refreshing_) hide();
        }
        break;
    default: break;
    }
    return false;
}

void PullToRefresh::start() {
    if (refreshing_) return;
    refreshing_ = true;
    emit refreshStarted();
    if (showSpinner_) {
        place();
        show();
        raise();
        spinTimer_ = startTimer(16);
    }
    fireAndForget(run(QPointer<PullToRefresh>(this), refresh_), QStringLiteral("Pull to refresh"));
}

// Static, with its own copy of the refresh, because the widget may be destroyed during the wait;
// self is then null. The failure is rethrown last, so the spinner is reset either way.
QCoro::Task<void> PullToRefresh::run(QPointer<PullToRefresh> self, Refresh refresh) {
    auto running = failureOf(refresh());
    const std::exception_ptr failure = (co_await running).error;
    if (self) {
        self->refreshing_ = false;
        if (self->spinTimer_) self->killTimer(self->spinTimer_);
        self->spinTimer_ = 0;
        self->hide();
        emit self->refreshFinished();
    }
    if (failure) std::rethrow_exception(failure);
}

void PullToRefresh::place() {
    if (watched_) setGeometry((watched_->width() - 40) / 2, 12, 40, 40);
}

void PullToRefresh::timerEvent(QTimerEvent *) {
    // 8 degrees every 16 ms is a full turn in 45 ticks, about 720 ms.
    angle_ = (angle_ + 8) % 360;
    update();
}

void PullToRefresh::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    QPen arc(MainAppColors::of(this).kPrimaryColor(), 3);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // A pull of 40 draws 150 degrees, and 80 or more draws 300. drawArc takes sixteenths of a
    // degree, counter-clockwise, so the negated start angle turns the arc clockwise.
    const int sweep = refreshing_ ? 270 : std::min(300, pulled_ * 300 / kThreshold);
    p.drawArc(QRectF(rect()).adjusted(10, 10, -10, -10), -angle_ * 16, sweep * 16);
}

} // namespace corvela
