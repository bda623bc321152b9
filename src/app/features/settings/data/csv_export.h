#pragma once

#include "core/network/api_client.h"
#include "features/settings/data/csv_export_progress.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace corvela {

enum class CsvExportKind { orders, orderItems, customers, attendance };
enum class CsvExportPeriod { all, thisMonth, lastMonth, last30Days };

struct CsvExportRange {
    std::optional<QDate> from;
    std::optional<QDate> to;
    bool operator==(const CsvExportRange &) const = default;
};

// The server's spreadsheet exports, saved on this computer.
class CsvExport {
public:
    static const QList<CsvExportKind> kKinds;
    static const QList<CsvExportPeriod> kPeriods;

    static QString slug(CsvExportKind kind);
    static QString label(CsvExportKind kind);
    static QString description(CsvExportKind kind);
    static QString label(CsvExportPeriod period);
    // Dates of the UTC day of `now`.
    static CsvExportRange range(CsvExportPeriod period, const QDateTime &now);
    // year-month-day, zero padded.
    static QString dateText(const QDate &date);

    // The owner always; a staff member when a manager or an auditor.
    static bool allowed();
    static QList<QPair<QString, QString>> query(CsvExportKind kind, CsvExportPeriod period);
    // The body unchanged, held in memory (within the client's answer limit). A failure is
    // the HTTP client's own HttpFailure.
    static QCoro::Task<QByteArray> download(CsvExportKind kind, CsvExportPeriod period);
    // The body written to `sink` as it arrives, with the bytes so far and the declared
    // length (-1 when unknown); the same failures as download(). `sink` must outlive the task.
    static QCoro::Task<void> downloadTo(CsvExportKind kind, CsvExportPeriod period, QIODevice *sink,
                                        DownloadProgress progress = {});
    // "corvela-<slug>-<local date>.csv"
    static QString fileName(CsvExportKind kind);
    // "Saved to <path>". The body streams to a temporary file that takes its name only
    // once the download is whole, so nothing is left when it fails; CsvExportProgress
    // follows it.
    static QCoro::Task<QString> exportAndDeliver(CsvExportKind kind, CsvExportPeriod period);

    // The message for a failed export: a 403 (the role may not export), no answer at
    // all (offline), or anything else, the file write included.
    static QString failureMessage(std::exception_ptr failure);

    // Test seam: the client of each download; an empty factory restores the default.
    static void setClientFactory(std::function<ApiClient()> factory);
};

} // namespace corvela
