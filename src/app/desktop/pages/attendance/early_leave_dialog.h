#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace corvela::desk {

// Asks why someone clocks out before the shift ends: the trimmed reason, or nothing
// when cancelled. A blank reason keeps the dialog open.
QCoro::Task<std::optional<QString>> askEarlyLeaveReason(QWidget *context);

} // namespace corvela::desk
