/*
 * Shows one message at a time over the phone root and keeps it clear of the bars marked as floors.
 * show() dismisses the visible bar, creates the next as a child of the overlay host, starts its
 * timer and places it. place() computes the position afresh from the host and its visible floors;
 * it runs again when the host resizes or when a FloorWatcher sees a floor change. The timer, the
 * action and a replacement all end in dismiss().
 */
#include "phone_widgets/snack_bar.h"

#include "core/network/api_error.h"
#include "phone_widgets/modal_overlay.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/phone_timings.h"
#include "ui/main_app_colors.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace corvela {

namespace {
const char *kSnackName = "snackBar";
// The dynamic property that marks a floor: floatAbove() sets it and place() searches for it.
const char *kFloor = "corvelaSnackFloor";
constexpr int kMargin = 16;
constexpr int kAboveFloor = 8;

// A floor that appears, leaves or moves (its screen shown again after Back, a tab bar
// laid out) moves the snack bar shown over its root.
class FloorWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            // The cast holds because floatAbove() installs this filter on widgets alone. No bar
            // over that root means there is nothing to move.
            if (SnackBar *bar = SnackBar::current(static_cast<QWidget *>(watched))) bar->place();
            break;
        default: break;
        }
        return false;
    }
};
} // namespace

void SnackBar::floatAbove(QWidget *floor) {
    // One watcher serves all floors and belongs to the application object.
    static auto *watcher = new FloorWatcher(qApp);
    // The mark also guards against repeated calls for the same floor.
    if (floor->property(kFloor).toBool()) return;
    floor->setProperty(kFloor, true);
    floor->installEventFilter(watcher);
}

SnackBar *SnackBar::current(QWidget *place) {
    const QList<SnackBar *> bars =
        overlayHost(place)->findChildren<SnackBar *>(QString::fromLatin1(kSnackName), Qt::FindDirectChildrenOnly);
    // A dismissed bar remains a child until its deferred deletion, so hidden ones are passed over.
    for (SnackBar *bar : bars)
        if (bar->isVisible()) return bar;
    return nullptr;
}

SnackBar *SnackBar::show(QWidget *place, const QString &message, std::optional<Action> action,
                         std::optional<std::optional<std::chrono::milliseconds>> duration) {
    if (SnackBar *old = current(place)) old->dismiss();
    auto *bar = new SnackBar(overlayHost(place), message, std::move(action));
    // The outer optional says whether the caller chose a duration, the inner one whether there is
    // a limit. An outer value holding std::nullopt starts no timer, so the bar stays open.
    const std::optional<std::chrono::milliseconds> lasts = duration ? *duration : PhoneTimings::current().snackBar;
    if (lasts) bar->timer_.start(*lasts);
    // Placed directly because current() skips a bar that is not visible yet.
    bar->place();
    bar->QWidget::show();
    bar->raise();
    return bar;
}

SnackBar::SnackBar(QWidget *host, const QString &message, std::optional<Action> action) : QWidget(host) {
    setObjectName(QString::fromLatin1(kSnackName));
    setAttribute(Qt::WA_TranslucentBackground);
    // The host's resizes reach eventFilter(), since the bar lies in no layout that would move it.
    host->installEventFilter(this);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SnackBar::dismiss);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(8);
    label_ = new QLabel(message, this);
    label_->setObjectName(QStringLiteral("snackMessage"));
    label_->setWordWrap(true);
    label_->setFont(phoneFont(14, 500));
    label_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(label_, 1);
    if (action) {
        const QColor accent = MainAppColors::of(host).kTertiaryColor();
        action_ = new QPushButton(action->label, this);
        action_->setObjectName(QStringLiteral("snackAction"));
        action_->setCursor(Qt::PointingHandCursor);
        action_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                              " min-height: 36px; padding: 0 10px; font-size: 14px; font-weight: 800; }")
                                   .arg(accent.name()));
        row->addWidget(action_);
        // run is copied into the lambda. Dismissing first means that an action which shows a new
        // snack bar finds this one already hidden.
        connect(action_, &QPushButton::clicked, this, [this, run = action->run] {
            dismiss();
            if (run) run();
        });
    }
}

QString SnackBar::message() const { return label_->text(); }

void SnackBar::dismiss() {
    timer_.stop();
    hide();
    // Deferred because dismiss() can be called from the bar's own button or timer, which must
    // outlive the signal being handled.
    deleteLater();
}

void SnackBar::place() {
    QWidget *host = parentWidget();
    const int w = host->width() - 2 * kMargin;
    // The message wraps, so the height has to be measured at the final width.
    const int h = layout()->hasHeightForWidth() ? layout()->heightForWidth(w) : sizeHint().height();
    int bottom = host->height() - kMargin;
    for (QWidget *floor : host->findChildren<QWidget *>()) {
        if (floor == this || !floor->property(kFloor).toBool() || !floor->isVisible()) continue;
        const int top = floor->mapTo(host, QPoint(0, 0)).y();
        // The highest floor wins, and one whose top lies outside the host or at its very top is
        // ignored. In a host 800 high the bottom starts at 784; a floor at 744 lowers it to 736,
        // and a bar 48 high then sits at 688.
        if (top > 0 && top < host->height()) bottom = std::min(bottom, top - kAboveFloor);
    }
    setGeometry(kMargin, bottom - h, w, h);
}

void SnackBar::setFill(QColor fill) {
    fill_ = fill;
    update();
}

void SnackBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    // Returning false lets the host handle its own events as usual.
    return false;
}

SnackBar *showApiError(QWidget *place, const ApiError &error) { return SnackBar::show(place, apiErrorMessage(error)); }

} // namespace corvela
