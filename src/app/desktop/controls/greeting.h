#pragma once

#include <QDateTime>
#include <QString>

namespace corvela::desk {

// "Good morning" before noon, "Good afternoon" until five, then "Good evening"; by the
// local hour of now.
QString greeting(const QDateTime &now);

} // namespace corvela::desk
