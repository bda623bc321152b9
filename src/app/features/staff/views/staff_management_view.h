#pragma once

#include "core/navigations/route_request.h"
#include "features/staff/models/staff_member.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace corvela {

class EmptyStatePlaceholder;
class PhoneButton;
class SkeletonList;
class SubAppBar;

// The shop's staff as a grid of cards, with a search, an on-shift filter and, for the
// owner, the ways to hire. Reads the staff repository afresh whenever it rebuilds and
// merges the server's first page once when it opens.
class StaffManagementView : public QWidget {
    Q_OBJECT
public:
    explicit StaffManagementView(QWidget *parent = nullptr);

    // The members that pass the search and the filter, in the repository's order.
    QList<StaffMember> filteredMembers() const;
    QLineEdit *searchField() const { return search_; }
    QPushButton *allRolesPill() const { return allRoles_; }
    QPushButton *onShiftPill() const { return onShift_; }
    PhoneButton *addButton() const { return add_; }
    QScrollArea *scrollArea() const { return scroll_; }
    // Which body shows: "loading", "empty" or "grid".
    QString bodyState() const;
    bool firstLoad() const;
    // The server merge, awaited by a test that wants it done.
    QCoro::Task<void> refreshFromServer();
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static QCoro::Task<void> refreshFrom(QPointer<StaffManagementView> self);
    static QCoro::Task<void> pushWithRefresh(QPointer<StaffManagementView> self, RouteRequest request);
    void push(const RouteRequest &request);
    void setOnShift(bool on);
    void placeAddButton();

    QLineEdit *search_;
    QPushButton *allRoles_;
    QPushButton *onShift_;
    QScrollArea *scroll_;
    SkeletonList *loading_;
    EmptyStatePlaceholder *empty_;
    QWidget *gridPage_;
    QGridLayout *grid_;
    PhoneButton *add_ = nullptr;
    bool onShiftOnly_ = false;
    mutable std::optional<bool> firstLoad_;
    int columns_ = 0;
};

} // namespace corvela
