/*
 * Fills the settings scaffold once, in the constructor, with an introduction, a card for the shop
 * owner, a card for each entry of kRoles and a closing note. It is explanatory text: nothing here
 * reads or checks a permission, so a change to the real rules has to be repeated in these strings.
 */
#include "features/settings/views/staff_permissions_view.h"

#include "features/settings/views/settings_text_card.h"
#include "features/staff/models/staff_role.h"
#include "phone_widgets/phone_style.h"

#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace corvela {

StaffPermissionsView::StaffPermissionsView(QWidget *parent)
    : SettingsScaffold(QStringLiteral("Staff Permissions"), nullptr, parent) {
    setObjectName(QStringLiteral("StaffPermissionsView"));
    QVBoxLayout *col = scrollingBody(QStringLiteral("permissionsScroll"), 640, 12);
    // The widget the column lays out, used as parent for the cards and notes.
    QWidget *content = col->parentWidget();
    QLabel *intro = SettingsTextCard::note(
        QStringLiteral("Permissions follow each staff member’s assigned role and branch. Shop owners can change a role "
                       "from the staff profile. Access is enforced by the server."),
        content);
    intro->setFont(phoneFont(14, 500));
    col->addWidget(intro);
    col->addWidget(new SettingsTextCard(
        QStringLiteral("Shop owner"),
        QStringLiteral("Can do everything: shop settings, prices, colours, branches, customers and staff."), content));
    static const std::pair<StaffRole, const char *> kRoles[] = {
        {StaffRole::manager, "Runs their branch: orders (including delete), customers, dashboard, staff attendance."},
        {StaffRole::sales, "Takes orders and payments, updates order status, adds customers, sees the branch dashboard."},
        {StaffRole::auditing, "Sees everything in every branch but cannot change anything."},
    };
    // Cards appear in the order of kRoles. Titles come from staffRoleLabel(), so a renamed role
    // needs no change here.
    for (const auto &[role, text] : kRoles)
        col->addWidget(new SettingsTextCard(staffRoleLabel(role), QString::fromUtf8(text), content));
    col->addWidget(SettingsTextCard::note(
        QStringLiteral("Managers and Sales work in their assigned branch; Auditing can read every branch. Deactivated "
                       "staff and staff in inactive branches lose access."),
        content));
    // Takes up spare height, so the cards stay together at the top.
    col->addStretch(1);
}

} // namespace corvela
