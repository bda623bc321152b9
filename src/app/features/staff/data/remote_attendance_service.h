#pragma once

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "features/staff/models/attendance_log.h"
#include "features/staff/models/attendance_settings.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvela {

// The attendance service of the shop's server. The bodies are the caller's (a queued
// payload, or the settings' JSON); answers are read as records and settings.
class RemoteAttendanceService {
public:
    static constexpr int kPageSize = 100;

    explicit RemoteAttendanceService(ApiClient client = ApiClient()) : client_(std::move(client)) {}

    QCoro::Task<AttendanceSettings> settings();
    QCoro::Task<AttendanceSettings> saveSettings(Json body, std::optional<QString> idempotencyKey = {});
    QCoro::Task<AttendanceLog> clockIn(Json body, std::optional<QString> idempotencyKey = {});
    QCoro::Task<AttendanceLog> clockOut(QString id, Json body, std::optional<QString> idempotencyKey = {});
    // Every page of the shop's records, or of one member's when staffId is given.
    QCoro::Task<QList<AttendanceLog>> history(std::optional<QString> staffId = {});

private:
    ApiClient client_;
};

} // namespace corvela
