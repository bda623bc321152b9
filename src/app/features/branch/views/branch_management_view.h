#pragma once

#include "core/navigations/route_request.h"
#include "features/branch/models/branch.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace corvela {

class BranchRefresh;
class ConnectivityGate;
class EmptyStatePlaceholder;
class PhoneButton;
class PullToRefresh;

// The shop's branches as a grid of cards, with a search, an "Active" filter, removal of
// every branch but the main one, and the ways to open a new one. It pulls the server's
// list when it opens, on return to the foreground and of the connection, after every
// replayed operation, on pull and on return from a screen it opened: one refresh at a
// time, with at most one more queued behind it.
class BranchManagementView : public QWidget {
    Q_OBJECT
public:
    static const QString kOffline;     // "Offline — showing saved branches"
    static const QString kServerDown;  // "Could not update branches. Your saved branches are available."
    static const QString kTapRetry;    // "Could not update branches. Tap retry."

    explicit BranchManagementView(QWidget *parent = nullptr);

    // The branches that pass the search and the filter: the main branch first, then by name.
    QList<Branch> filteredBranches() const;
    QLineEdit *searchField() const;
    QPushButton *allPill() const { return all_; }
    QPushButton *activePill() const { return active_; }
    PhoneButton *addButton() const { return add_; }
    QPushButton *retryButton() const { return retry_; }
    QScrollArea *scrollArea() const { return scroll_; }
    PullToRefresh *pull() const { return pull_; }
    // "empty" or "grid".
    QString bodyState() const;
    QString refreshError() const { return error_.value_or(QString()); }
    bool loading() const { return loading_; }
    // How many server refreshes have started since the screen opened.
    int refreshesStarted() const { return started_; }
    // Starts a refresh, or queues one behind the running one; ends with the refresh.
    QCoro::Task<void> refreshFromServer();
    void rebuild();
    // While the same branches show in the same order, only the cards of these are made
    // again, where they stand; otherwise as rebuild.
    void updateCards(const QList<QString> &changedIds);
    QWidget *makeCard(const Branch &branch);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static QCoro::Task<void> refreshFrom(QPointer<BranchManagementView> self);
    static QCoro::Task<void> pushWithRefresh(QPointer<BranchManagementView> self, RouteRequest request);
    static QCoro::Task<void> confirmDelete(QPointer<BranchManagementView> self, Branch branch);
    void onSynced();
    void push(const RouteRequest &request);
    void setActiveOnly(bool on);
    void showRefreshState();
    void placeAddButton();
    int columnsFor(int width) const;

    std::shared_ptr<BranchRefresh> refresher_;
    ConnectivityGate *gate_;
    QWidget *search_;
    QPushButton *all_;
    QPushButton *active_;
    QWidget *errorRow_;
    QLabel *errorText_;
    QPushButton *retry_;
    QScrollArea *scroll_;
    PullToRefresh *pull_;
    EmptyStatePlaceholder *noBranches_;
    EmptyStatePlaceholder *noMatches_;
    QWidget *gridPage_;
    QGridLayout *grid_;
    PhoneButton *add_;
    bool activeOnly_ = false;
    bool loading_ = false;
    bool rerun_ = false;
    int started_ = 0;
    std::optional<QString> error_;
    int columns_ = 0;
    // The branch cards by branch id, with the branch each shows.
    QHash<QString, std::pair<Branch, QWidget *>> cards_;
    QList<QString> shownIds_; // the cards' branches, in their order
    QWidget *newCard_ = nullptr;
};

} // namespace corvela
