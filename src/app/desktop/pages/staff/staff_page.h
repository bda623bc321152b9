#pragma once

#include "features/staff/models/staff_member.h"

#include "desktop/controls/desktop_table.h"
#include "desktop/controls/menu_flyout.h" // desktop_table_base.h holds a QPointer to it

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QAction;
class QCheckBox;
class QHBoxLayout;
class QLineEdit;

namespace corvela::desk {

class DesktopPage;
class DetailPane;

// The staff section: the shop's members in a sortable table with a detail pane. The
// owner adds, edits (with the sign-in PIN), deactivates and removes members; a staff
// session only reads.
class StaffPage : public QWidget {
    Q_OBJECT
public:
    explicit StaffPage(QWidget *parent = nullptr);

    // The members the table lists for this search text and checkbox, in list order; with
    // `active`, also how many members of the whole shop are not deactivated.
    static QList<StaffMember> visibleMembers(const QString &search, bool showDeactivated, qsizetype *active = nullptr);

    const std::optional<QString> &selectedId() const { return selected_; }
    void select(const std::optional<QString> &id);

private:
    void rebuild() { showMembers(nullptr); }
    // With `changedIds`, only those members changed: their rows, and the pane when it
    // shows one of them, alone are drawn again.
    void showMembers(const QList<QString> *changedIds);
    void rebuildPane();
    void updateCommands();
    std::optional<StaffMember> selectedMember() const;
    QCoro::Task<void> edit(std::optional<StaffMember> member);
    QCoro::Task<void> toggleActive(StaffMember member);
    QCoro::Task<void> remove(StaffMember member);
    void startEdit(const std::optional<StaffMember> &member);
    void startToggle(const StaffMember &member);
    void startRemove(const StaffMember &member);
    void buildTable();
    void setEmptyState(bool noMembers);

    bool owner_;
    DesktopPage *page_;
    QAction *add_ = nullptr;
    QAction *edit_ = nullptr;
    QAction *toggle_ = nullptr;
    QCheckBox *showDeactivated_;
    QLineEdit *search_;
    QHBoxLayout *split_;
    DesktopTable<StaffMember> *table_;
    std::optional<bool> emptyForNoMembers_;
    QPointer<DetailPane> pane_;
    std::optional<QString> selected_;
    // Who is on shift now, as the rows' statuses show it.
    QSet<QString> onShift_;
};

} // namespace corvela::desk
