#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace corvela::desk {

// Asks a yes/no question in a content dialog at most 368 px wide: "Cancel", then a filled
// confirmLabel button (#BA1A1A when destructive). True only through the confirm button.
QCoro::Task<bool> confirm(QWidget *context, QString title, QString message, QString confirmLabel,
                          bool destructive = false);

} // namespace corvela::desk
