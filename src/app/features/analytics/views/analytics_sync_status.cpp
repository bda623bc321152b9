/*
 * Shows the sync note above the figures, with a retry button for errors, over a fixed caption. The
 * state comes from the controller and is read in rebuild(); the widget connects to no controller
 * signal, so its owner must call rebuild() after each change. A click on the button starts a
 * refresh and leaves the display as it is until then.
 */
#include "features/analytics/views/analytics_sync_status.h"

#include "core/async/fire_and_forget.h"
#include "features/analytics/data/analytics_controller.h"
#include "phone_widgets/phone_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela {

const QString AnalyticsSyncStatus::kPendingNote =
    QStringLiteral("Changes are waiting to sync. Totals include your local changes.");

std::optional<QString> AnalyticsSyncStatus::noteFor(const std::optional<QString> &error, int pendingCount,
                                                    bool localChanges) {
    // An error outranks waiting changes, so with both present only the error text shows.
    if (error) return error;
    if (pendingCount > 0 || localChanges) return kPendingNote;
    return std::nullopt;
}

AnalyticsSyncStatus::AnalyticsSyncStatus(AnalyticsController *controller, QWidget *parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("analyticsSyncStatus"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    noteRow_ = new QWidget(this);
    auto *row = new QHBoxLayout(noteRow_);
    row->setContentsMargins(0, 0, 0, 0);
    note_ = new QLabel(noteRow_);
    note_->setObjectName(QStringLiteral("syncNote"));
    note_->setWordWrap(true);
    note_->setFont(phoneFont(12, 600));
    note_->setStyleSheet(QStringLiteral("color: #92400E;"));
    row->addWidget(note_, 1);
    retry_ = new QPushButton(QStringLiteral("Retry"), noteRow_);
    retry_->setObjectName(QStringLiteral("syncRetry"));
    retry_->setFlat(true);
    retry_->setCursor(Qt::PointingHandCursor);
    retry_->setFont(phoneFont(13, 800));
    connect(retry_, &QPushButton::clicked, this, [this] {
        if (controller_) fireAndForget(controller_->refresh(), QStringLiteral("analytics retry"));
    });
    row->addWidget(retry_);
    column->addWidget(noteRow_);
    auto *caption = new QLabel(QStringLiteral("Revenue from delivered orders"), this);
    caption->setFont(phoneFont(12, 500));
    caption->setStyleSheet(QStringLiteral("color: #716F65;"));
    column->addWidget(caption);
    // Needs the note row, label and button made above, and a controller that is not null.
    rebuild();
}

// isHidden() tells whether the row itself was hidden, so the note can be read even before the
// window is shown.
QString AnalyticsSyncStatus::note() const { return noteRow_->isHidden() ? QString() : note_->text(); }

void AnalyticsSyncStatus::rebuild() {
    const std::optional<QString> note =
        noteFor(controller_->error(), controller_->pendingCount(), controller_->hasLocalChanges());
    noteRow_->setVisible(note.has_value());
    note_->setText(note.value_or(QString()));
    // Waiting changes show the note without the button; while the controller loads, the button
    // stays in view but takes no second click.
    retry_->setVisible(controller_->error().has_value());
    retry_->setEnabled(!controller_->loading());
}

} // namespace corvela
