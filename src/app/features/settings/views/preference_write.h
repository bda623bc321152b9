#pragma once

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QString>
#include <QWidget>

namespace corvela {

// What a settings screen says when a preference could not be stored.
inline const QString kPreferenceNotSaved = QStringLiteral("Could not save this setting. Please try again.");

// Awaits a preference write; on failure, when `place` is still shown, says so in a snack
// bar. True when the value was stored, so the caller puts its control back otherwise.
QCoro::Task<bool> writePreference(QPointer<QWidget> place, QCoro::Task<void> write);

} // namespace corvela
