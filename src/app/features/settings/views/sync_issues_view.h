#pragma once

#include "core/db/records.h"
#include "features/settings/views/settings_scaffold.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QHash>
#include <QPointer>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace corvela {

class AppDatabase;
class SkeletonList;

// The changes the server refused for good, each to send again or give up. Follows the
// operation log of the database open when it was made, newest attempt first.
class SyncIssuesView : public SettingsScaffold {
    Q_OBJECT
public:
    explicit SyncIssuesView(QWidget *parent = nullptr);

    // "Order", "Customer", ... and "Change" for a kind this screen does not know.
    static QString kindOf(const QString &domain);
    // The card's first line: the kind, then " · " and the record's identifier.
    static QString titleOf(const OpLogEntry &entry);

    bool busy() const { return busy_; }
    bool loaded() const { return loaded_; }
    // The cards in the order shown.
    QList<QWidget *> cards() const;
    QWidget *card(const QString &opId) const { return cards_.value(opId); }
    QLabel *emptyLabel() const { return empty_; }

    QCoro::Task<void> resolve(OpLogEntry entry, bool discard);

private:
    static QCoro::Task<void> resolveFor(QPointer<SyncIssuesView> self, OpLogEntry entry, bool discard);
    void show(const std::vector<OpLogEntry> &failed);
    QWidget *makeCard(const OpLogEntry &entry);
    void setBusy(bool busy);

    QPointer<AppDatabase> db_;
    bool busy_ = false;
    bool loaded_ = false;
    SkeletonList *skeleton_;
    QLabel *empty_;
    QWidget *list_;
    QVBoxLayout *listLayout_;
    QHash<QString, QWidget *> cards_;
};

} // namespace corvela
