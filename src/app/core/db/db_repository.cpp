#include "core/db/db_repository.h"

#include "core/formatters/formatters.h"

#include <QUuid>

namespace corvela {

qint64 DbRepository::logOp(DbConnection &db, const QString &domain, const Json &payload,
                           const std::optional<QString> &publicId, const QString &verb,
                           const std::optional<QString> &opId) {
    OpLogCompanion row;
    row.opId = opId.value_or(newEntityId(QStringLiteral("OP")));
    row.domain = domain;
    row.publicId = publicId;
    row.verb = verb;
    row.payloadJson = QString::fromStdString(payload.dump());
    static const OpLogTable table;
    return db.insert(table, row);
}

QString DbRepository::rowUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

} // namespace corvela
