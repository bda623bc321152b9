#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace corvela {

class AnalyticsController;

// The dashboard's note above its figures: the controller's error with "Retry", or the
// note that local changes wait, and always the caption about delivered revenue.
class AnalyticsSyncStatus : public QWidget {
    Q_OBJECT
public:
    static const QString kPendingNote;

    explicit AnalyticsSyncStatus(AnalyticsController *controller, QWidget *parent = nullptr);

    // The note for these facts, or none.
    static std::optional<QString> noteFor(const std::optional<QString> &error, int pendingCount, bool localChanges);
    QString note() const;
    QPushButton *retryButton() const { return retry_; }
    // Reads the controller again.
    void rebuild();

private:
    AnalyticsController *controller_;
    QWidget *noteRow_;
    QLabel *note_;
    QPushButton *retry_;
};

} // namespace corvela
