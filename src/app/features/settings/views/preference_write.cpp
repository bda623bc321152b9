/*
 * Turns a write that may throw into a stored-or-not answer; the place is tested after the await
 * because it may have been destroyed while the write ran.
 */
#include "features/settings/views/preference_write.h"

#include "phone_widgets/snack_bar.h"

#include <QtGlobal>

namespace corvela {

QCoro::Task<bool> writePreference(QPointer<QWidget> place, QCoro::Task<void> write) {
    bool stored = true;
    try {
        co_await write;
    } catch (const std::exception &e) {
        qWarning("preference not stored: %s", e.what());
        stored = false;
    } catch (...) {
        stored = false;
    }
    if (!stored && place) SnackBar::show(place, kPreferenceNotSaved);
    co_return stored;
}

} // namespace corvela
