/*
 * Shows the sync state on an icon button by means of two animations: an endless turn of the icon
 * and a fade of the fill. setState() stores the flags and starts the fade, while recheck() derives
 * everything else from the flags and the reduced-motion setting, and so also runs when that
 * setting changes.
 */
#include "phone_widgets/dashboard_sync_button.h"

#include "phone_widgets/phone_platform.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/phone_timings.h"

namespace corvela {

DashboardSyncButton::DashboardSyncButton(bool syncing, bool problem, std::function<void()> action, QWidget *parent)
    : IconButton(phoneGlyphs::kSync, QString(), parent, 40), syncing_(syncing), problem_(problem),
      action_(std::move(action)) {
    setObjectName(QStringLiteral("dashboardSyncButton"));
    turn_.setStartValue(0.0);
    turn_.setEndValue(360.0);
    // Loops without end; only recheck() stops it.
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        rotation_ = v.toDouble();
        setRotation(rotation_);
    });
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        fillAlpha_ = v.toDouble();
        setPrimaryTint(fillAlpha_);
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!syncing_ && action_) action_();
    });
    connect(&PhonePlatform::instance(), &PhonePlatform::reduceMotionChanged, this, &DashboardSyncButton::recheck);
    // The first state is shown directly, without a fade, and gives fillAlpha_ its initial value.
    fillAlpha_ = syncing ? 0.16 : 0.08;
    setPrimaryTint(fillAlpha_);
    recheck();
}

QString DashboardSyncButton::labelFor(bool syncing, bool problem) {
    if (syncing) return QStringLiteral("Syncing changes");
    return problem ? QStringLiteral("Retry sync") : QStringLiteral("Sync now");
}

char16_t DashboardSyncButton::glyphFor(bool syncing, bool problem) {
    return problem && !syncing ? phoneGlyphs::kSyncProblem : phoneGlyphs::kSync;
}

void DashboardSyncButton::setState(bool syncing, bool problem) {
    if (syncing == syncing_ && problem == problem_) return;
    const bool syncingChanged = syncing != syncing_;
    syncing_ = syncing;
    problem_ = problem;
    if (syncingChanged) {
        fade_.stop();
        fade_.setDuration(int(PhoneTimings::current().syncBackground.count()));
        // Starts from the alpha now on screen, so a change in mid-fade, say at 0.12, turns back
        // without a jump.
        fade_.setStartValue(fillAlpha_);
        fade_.setEndValue(syncing ? 0.16 : 0.08);
        fade_.start();
    }
    recheck();
}

void DashboardSyncButton::recheck() {
    const QString text = label();
    setToolTip(text);
    setAccessibleName(text);
    setGlyph(glyphFor(syncing_, problem_));
    setEnabled(!syncing_);
    const bool shouldTurn = syncing_ && !PhonePlatform::instance().reduceMotion();
    // A turn already running is left alone; otherwise a change of the problem flag during a sync
    // would throw the icon back to its start.
    if (shouldTurn && !turning()) {
        turn_.setDuration(int(PhoneTimings::current().syncTurn.count()));
        turn_.start();
    } else if (!shouldTurn) {
        turn_.stop();
        // Sets the icon upright again, as stopping leaves it at whatever angle it had reached.
        rotation_ = 0;
        setRotation(0);
    }
}

} // namespace corvela
