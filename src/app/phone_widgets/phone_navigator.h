#pragma once

#include "core/logger/app_logger.h"
#include "phone_widgets/pending_result.h"
#include "phone_widgets/phone_router.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <any>
#include <memory>
#include <vector>

namespace corvela {

class AppTransitions;

// The phone's page stack. Covered pages stay alive, hidden, with their state; a pushed
// page hands its result back when popped; going replaces the stack. Every step is
// written to the navigation log, each route labelled by its path only.
class PhoneNavigator : public QWidget {
    Q_OBJECT
public:
    explicit PhoneNavigator(PhoneRouterConfig config, QWidget *parent = nullptr);
    ~PhoneNavigator() override;

    // The navigator that holds place, if any.
    static PhoneNavigator *of(const QWidget *place);

    void go(const RouteRequest &request);
    // Pushes and yields the result the page is popped with (empty when it is popped
    // without one or removed).
    QCoro::Task<std::any> push(RouteRequest request);
    // Pushes; whatever the page returns is dropped.
    void open(const RouteRequest &request);
    // Pushes a screen that has no route of its own; it keeps the location of the page
    // under it and yields its result when popped.
    QCoro::Task<std::any> pushPage(QWidget *page);
    // Pops the top page with a result; false when there is none. Popping the last page
    // leaves the navigator empty (the phone's "leave the application").
    bool pop(std::any result = {});
    bool canPop() const { return stack_.size() > 1; }

    QString currentLocation() const;
    QString currentPath() const;
    // Paths, bottom first.
    QStringList stackPaths() const;
    QWidget *currentPage() const;
    QWidget *pageAt(int index) const;
    AppTransitions *transition() const { return transition_; }

    // Runs the redirect on the current location again (the refresh source changed).
    void refresh();

signals:
    void stackChanged();
    void lastRoutePopped();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry {
        QString location;
        QString path;
        QPointer<QWidget> page;
        PendingResult<std::any> result;
    };

    // The location after the redirect rule; an error page's reason when the limit is hit.
    QString resolve(const RouteRequest &request, std::optional<RouteRequest> &resolved,
                    std::optional<QString> &error) const;
    std::unique_ptr<Entry> makeEntry(const RouteRequest &request);
    QWidget *errorPage(const QString &location, const QString &reason);
    void place(QWidget *page);
    void pushEntry(std::unique_ptr<Entry> entry);
    void animateIn(QWidget *incoming, QWidget *covered, std::function<void()> done);
    static RouteInfo info(const Entry &entry);

    PhoneRouterConfig config_;
    std::unique_ptr<NavigationObserver> observer_;
    std::vector<std::unique_ptr<Entry>> stack_;
    AppTransitions *transition_;
};

} // namespace corvela
