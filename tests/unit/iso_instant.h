#pragma once

#include <QDateTime>
#include <QString>

// An instant written as the server writes it.
inline QDateTime utc(const char *iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs); }
