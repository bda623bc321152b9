#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace corvela::desk {

class ElidedLabel;

// What the status line says, from the session and the sync engine's and refresher's
// state; the first matching condition wins.
struct SyncStatus {
    enum class Kind { offline, attention, syncing, saved };
    Kind kind = Kind::saved;
    QString text;
    bool highlighted = false; // in the highlight colour rather than white at 70 %

    static SyncStatus evaluate(bool offlineSession, bool hasSyncError, bool syncing, bool refreshing);
    // The live values of the sign-in state, the sync engine and the desktop refresher.
    static SyncStatus current();
    static QString tooltip(const std::optional<QDateTime> &lastRefreshedAt);
};

// The pane's one-line sync status; it follows its sources by itself.
class SyncStatusLine : public QWidget {
    Q_OBJECT
public:
    explicit SyncStatusLine(QWidget *parent = nullptr);

    QString text() const { return status_.text; }
    const SyncStatus &status() const { return status_; }
    void refresh();

private:
    QLabel *icon_;
    ElidedLabel *text_;
    SyncStatus status_;
    QString fullText_;
};

} // namespace corvela::desk
