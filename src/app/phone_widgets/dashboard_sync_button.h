#pragma once

#include "phone_widgets/icon_button.h"

#include <QVariantAnimation>

#include <functional>

namespace corvela {

// The manual sync button of the dashboard bar: its label, icon and background follow
// the syncing and sync-problem flags; while syncing it is disabled and its icon turns
// once per turn time, unless the platform asks for reduced motion.
class DashboardSyncButton : public IconButton {
    Q_OBJECT
public:
    DashboardSyncButton(bool syncing, bool problem, std::function<void()> action, QWidget *parent = nullptr);

    void setState(bool syncing, bool problem);
    void setAction(std::function<void()> action) { action_ = std::move(action); }

    // "Syncing changes", "Retry sync" or "Sync now".
    static QString labelFor(bool syncing, bool problem);
    // The sync-problem symbol only with a problem and no sync running.
    static char16_t glyphFor(bool syncing, bool problem);

    QString label() const { return labelFor(syncing_, problem_); }
    bool turning() const { return turn_.state() == QAbstractAnimation::Running; }
    double rotation() const { return rotation_; }
    // The fill's alpha over the primary colour: 0.16 while syncing, else 0.08.
    double backgroundAlpha() const { return fillAlpha_; }

private:
    void recheck();

    bool syncing_;
    bool problem_;
    std::function<void()> action_;
    QVariantAnimation turn_;
    QVariantAnimation fade_;
    double rotation_ = 0;
    double fillAlpha_;
};

} // namespace corvela
