#pragma once

#include "core/db/records.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace corvela {
class AppDatabase;
}

namespace corvela::desk {

class InfoBar;

// What waits for the server on this computer, and the changes the server refused, each
// to retry or discard. Follows the operation log by itself.
class SyncArea : public QWidget {
    Q_OBJECT
public:
    explicit SyncArea(QWidget *parent = nullptr);

    // The words that name a failed change: "Payment payment TR-1 · GH₵ 50.00".
    static QString describe(const OpLogEntry &entry);
    static QString pendingText(std::optional<qint64> count);

    QCoro::Task<void> discard(OpLogEntry entry);

private:
    void showFailed(const std::vector<OpLogEntry> &failed);
    QWidget *makeRow(const OpLogEntry &entry);

    QPointer<AppDatabase> db_;
    QLabel *pending_;
    QLabel *noProblems_;
    InfoBar *bar_;
    QWidget *rows_;
    QVBoxLayout *rowsLayout_;
    QHash<QString, QWidget *> rowById_;
};

} // namespace corvela::desk
