/*
 * Builds the request for a server CSV export, fetches it through an ApiClient, and names and
 * delivers the file. Each download goes through exportRequest(), which turns the kind into a path
 * and the period into from/to query dates. download() collects the whole body and downloadTo()
 * streams it to a device. exportAndDeliver() hands downloadTo() as a writer to deliverStream() and
 * reports to CsvExportProgress. The client factory is the only changeable state kept here, and it
 * is consulted afresh for each download.
 */
#include "features/settings/data/csv_export.h"

#include "core/clock.h"
#include "core/data/perms.h"
#include "core/files/file_delivery.h"


namespace corvela {

const QList<CsvExportKind> CsvExport::kKinds{CsvExportKind::orders, CsvExportKind::orderItems,
                                             CsvExportKind::customers, CsvExportKind::attendance};
const QList<CsvExportPeriod> CsvExport::kPeriods{CsvExportPeriod::all, CsvExportPeriod::thisMonth,
                                                 CsvExportPeriod::lastMonth, CsvExportPeriod::last30Days};

namespace {

// A function-local static, built on first use, so the factory can be set or read whatever the
// order of static initialisation.
std::function<ApiClient()> &clientFactory() {
    static std::function<ApiClient()> factory;
    return factory;
}

ApiClient newClient() { return clientFactory() ? clientFactory()() : ApiClient(); }

HttpRequest exportRequest(CsvExportKind kind, CsvExportPeriod period) {
    HttpRequest request;
    request.path = QStringLiteral("/api/v1/shop/export/") + CsvExport::slug(kind) + QStringLiteral(".csv");
    request.query = CsvExport::query(kind, period);
    return request;
}

// Takes the client and request by value: the coroutine frame owns them, so they stay alive across
// the suspension after download() has returned.
QCoro::Task<QByteArray> fetchBytes(ApiClient client, HttpRequest request) {
    auto send = client.send(std::move(request));
    const HttpResponse response = co_await send;
    co_return response.body;
}

QCoro::Task<void> fetchInto(ApiClient client, HttpRequest request, QIODevice *sink, DownloadProgress progress) {
    auto fetching = client.download(std::move(request), sink, std::move(progress));
    co_await fetching;
}

// Ends the export's progress however the export ends, a dropped task included.
class ProgressTicket {
public:
    // Construction marks an export as running, so exactly one end() must follow. Copying is
    // deleted because a copy would end the same ticket twice.
    ProgressTicket() : id_(CsvExportProgress::instance().begin()) {}
    ~ProgressTicket() { CsvExportProgress::instance().end(id_); }
    ProgressTicket(const ProgressTicket &) = delete;
    ProgressTicket &operator=(const ProgressTicket &) = delete;
    quint64 id() const { return id_; }

private:
    quint64 id_;
};

QCoro::Task<QString> streamThenDeliver(CsvExportKind kind, CsvExportPeriod period) {
    // Declared first, so it is destroyed last of the locals in the frame, when the task finishes,
    // throws or is dropped.
    ProgressTicket ticket;
    // Captures the ticket's number, not the ticket itself, so a call that comes after the export
    // has ended touches no dead object and advance() ignores it.
    DownloadProgress progress = [id = ticket.id()](qint64 received, qint64 total) {
        CsvExportProgress::instance().advance(id, received, total);
    };
    FileWriter write = [kind, period, progress](QIODevice *file) {
        return CsvExport::downloadTo(kind, period, file, progress);
    };
    auto deliver = deliverStream(CsvExport::fileName(kind), std::move(write));
    co_return co_await deliver;
}

} // namespace

namespace {

struct KindTexts {
    const char *slug;
    const char *label;
    const char *description;
};

// In the order of CsvExportKind.
const KindTexts kKindTexts[] = {
    {"orders", "Orders", "One row per order: customer, status, totals, paid and balance due"},
    {"order-items", "Order items", "One row per garment or service on each order"},
    {"customers", "Customers", "Names, phone numbers, order count and amount owed"},
    {"attendance", "Staff attendance", "Clock-in and clock-out times and hours"},
};

// In the order of CsvExportPeriod.
const char *const kPeriodLabels[] = {"All time", "This month", "Last month", "Last 30 days"};

// The enum value is the index, so a new kind needs its row at the same position in kKindTexts;
// there is no bounds check. kPeriodLabels works the same way.
const KindTexts &textsOf(CsvExportKind kind) { return kKindTexts[static_cast<int>(kind)]; }

} // namespace

QString CsvExport::slug(CsvExportKind kind) { return QString::fromLatin1(textsOf(kind).slug); }
QString CsvExport::label(CsvExportKind kind) { return QString::fromLatin1(textsOf(kind).label); }
QString CsvExport::description(CsvExportKind kind) { return QString::fromLatin1(textsOf(kind).description); }
QString CsvExport::label(CsvExportPeriod period) { return QString::fromLatin1(kPeriodLabels[static_cast<int>(period)]); }

// Both ends are inclusive. For a UTC day of 2024-03-15, thisMonth gives 03-01 to 03-15, lastMonth
// gives 02-01 to 02-29, and last30Days gives 02-15 to 03-15, which is 29 days back plus today. An
// empty range means no limit.
CsvExportRange CsvExport::range(CsvExportPeriod period, const QDateTime &now) {
    const QDate today = now.toUTC().date();
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (period) {
    case CsvExportPeriod::all: return {};
    case CsvExportPeriod::thisMonth: return {firstOfMonth, today};
    case CsvExportPeriod::lastMonth: return {firstOfMonth.addMonths(-1), firstOfMonth.addDays(-1)};
    case CsvExportPeriod::last30Days: return {today.addDays(-29), today};
    }
    return {};
}

QString CsvExport::dateText(const QDate &date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// No staff role means the owner, who may export. This only answers the question; the download
// methods here do not call it.
bool CsvExport::allowed() {
    const std::optional<StaffRole> role = Perms::role();
    return !role || *role == StaffRole::manager || *role == StaffRole::auditing;
}

QList<QPair<QString, QString>> CsvExport::query(CsvExportKind kind, CsvExportPeriod period) {
    QList<QPair<QString, QString>> params;
    // The customer list has no period.
    if (kind == CsvExportKind::customers) return params;
    // The period becomes dates when the request is built, not when the user picks it. An end that
    // is unset adds no parameter, so "all" sends an empty query.
    const CsvExportRange dates = range(period, Clock::now());
    if (dates.from) params.append({QStringLiteral("from"), dateText(*dates.from)});
    if (dates.to) params.append({QStringLiteral("to"), dateText(*dates.to)});
    return params;
}

QCoro::Task<QByteArray> CsvExport::download(CsvExportKind kind, CsvExportPeriod period) {
    return fetchBytes(newClient(), exportRequest(kind, period));
}

QCoro::Task<void> CsvExport::downloadTo(CsvExportKind kind, CsvExportPeriod period, QIODevice *sink,
                                        DownloadProgress progress) {
    return fetchInto(newClient(), exportRequest(kind, period), sink, std::move(progress));
}

// Uses the local date while range() uses the UTC one, so near midnight the day in the name can
// differ from the last day in the data.
QString CsvExport::fileName(CsvExportKind kind) {
    return QStringLiteral("corvela-") + slug(kind) + QLatin1Char('-') + dateText(Clock::now().toLocalTime().date()) +
           QStringLiteral(".csv");
}

QCoro::Task<QString> CsvExport::exportAndDeliver(CsvExportKind kind, CsvExportPeriod period) {
    return streamThenDeliver(kind, period);
}

QString CsvExport::failureMessage(std::exception_ptr failure) {
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr. A null pointer must not
        // be rethrown, so it skips to the general message, as does an HttpFailure whose response
        // has a status other than 403.
        if (failure) std::rethrow_exception(failure);
    } catch (const HttpFailure &e) {
        if (e.response() && e.response()->status == 403) return QStringLiteral("Your role cannot export this.");
        if (!e.response())
            return QStringLiteral("Spreadsheet export needs an internet connection. Try again when online.");
    } catch (...) {
    }
    return QStringLiteral("The export could not be created. Please try again.");
}

void CsvExport::setClientFactory(std::function<ApiClient()> factory) { clientFactory() = std::move(factory); }

} // namespace corvela
