/*
 * Builds one switch for each notification preference, grouped into titled cards, and stores a
 * change as soon as a switch is flipped. The preference key links the stored setting, the value in
 * values_ and the row in rows_. set changes the value and the row first, then waits for the write
 * and puts both back if it fails. Only a successful write makes the bell's notification centre
 * refresh.
 */
#include "features/settings/views/notifications_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/local_store.h"
#include "features/notifications/data/notification_center.h"
#include "features/notifications/models/notification_preferences.h"
#include "features/settings/views/preference_write.h"
#include "features/settings/views/settings_info_banner.h"
#include "features/settings/views/settings_section_card.h"
#include "features/settings/views/settings_toggle_row.h"
#include "phone_widgets/notification_bell.h"
#include "phone_widgets/phone_style.h"

#include <QVBoxLayout>

namespace corvela {

namespace {

// A key without an icon of its own gets the info glyph, so a new preference works without a change
// here.
char16_t iconOf(const QString &key) {
    if (key == NotificationPreferences::kOrderUpdates) return 0xE558;     // receipt
    if (key == NotificationPreferences::kPaymentReminders) return 0xE227; // attach_money
    if (key == NotificationPreferences::kPromotions) return 0xE54E;       // local_offer
    return 0xE88E;                                                        // info
}

} // namespace

NotificationsView::NotificationsView(QWidget *parent) : SettingsScaffold(QStringLiteral("Notifications"), nullptr, parent) {
    setObjectName(QStringLiteral("NotificationsView"));
    QVBoxLayout *column = scrollingBody(QStringLiteral("notificationsScroll"));
    column->addWidget(new SettingsInfoBanner(
        QStringLiteral("Choose which updates and shop alerts appear in your notifications inbox."), this));

    QString section;
    QList<QWidget *> sectionRows;
    // Sections are found by comparing neighbours, so all() must list the preferences of one
    // section together: A, A, B makes two cards, but A, B, A would make three. The call before the
    // first section finds no rows and adds nothing.
    auto closeSection = [&] {
        if (!sectionRows.isEmpty()) column->addWidget(new SettingsSectionCard(section, sectionRows, this));
        sectionRows.clear();
    };
    for (const NotificationPreference &pref : NotificationPreferences::all()) {
        if (pref.section != section) {
            closeSection();
            section = pref.section;
        }
        const bool value = NotificationPreferences::read(pref.key);
        values_.insert(pref.key, value);
        const QString key = pref.key;
        auto *row = new SettingsToggleRow(iconOf(key), pref.label, pref.description, value, [this, key](bool next) {
            fireAndForget(set(QPointer<NotificationsView>(this), key, next), QStringLiteral("notification filter"));
        });
        row->setObjectName(key);
        rows_.insert(key, row);
        sectionRows << row;
    }
    // The loop closes a section only when the next one begins, so the last section is still open
    // here.
    closeSection();
    column->addStretch(1);
}

QCoro::Task<void> NotificationsView::set(QPointer<NotificationsView> self, QString key, bool value) {
    // Kept for the rollback, because values_ is overwritten before the write is known to have
    // succeeded.
    const bool before = self->values_.value(key);
    self->values_[key] = value;
    self->rows_.value(key)->setValue(value);
    auto writing = writePreference(self.get(), LocalStore::instance().setBool(key, value));
    const bool stored = co_await writing;
    if (!stored) {
        if (self) {
            self->values_[key] = before;
            self->rows_.value(key)->setValue(before);
        }
        co_return;
    }
    // Runs even if the page was closed during the write, since the centre does not belong to the
    // page.
    auto refreshing = NotificationBell::center().refresh();
    co_await refreshing;
}

} // namespace corvela
