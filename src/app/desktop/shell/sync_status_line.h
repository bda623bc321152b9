#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace corvela::desk {

class ElidedLabel;

// What the status line says, from the session and the sync engine's and refresher's
// state; the first matching condition wins. Changes the server refused, or an error that
// is not the missing connection, need the user; being offline alone does not.
struct SyncStatus {
    enum class Kind { offline, attention, syncing, saved };
    Kind kind = Kind::saved;
    QString text;
    bool highlighted = false; // in the highlight colour rather than white at 70 %

    static SyncStatus evaluate(bool offline, bool needsReview, bool syncing, bool refreshing);
    // The live values of the sign-in state, the sync engine and the desktop refresher,
    // with this many refused changes in the log.
    static SyncStatus current(qsizetype refusedChanges);
    static QString tooltip(const std::optional<QDateTime> &lastRefreshedAt);
};

// The pane's one-line sync status; it follows its sources by itself. A click on it leads
// to where the queued and refused changes are shown.
class SyncStatusLine : public QWidget {
    Q_OBJECT
public:
    explicit SyncStatusLine(QWidget *parent = nullptr);

    QString text() const { return status_.text; }
    const SyncStatus &status() const { return status_; }
    void refresh();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QLabel *icon_;
    ElidedLabel *text_;
    SyncStatus status_;
    QString fullText_;
    qsizetype refused_ = 0;
    bool hovered_ = false;
};

} // namespace corvela::desk
