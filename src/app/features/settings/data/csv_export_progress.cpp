/*
 * Keeps the progress of one export at a time and signals each change. begin() makes its ticket the
 * current one, and later steps with an older ticket are dropped.
 */
#include "features/settings/data/csv_export_progress.h"

#include <algorithm>

namespace corvela {

CsvExportProgress &CsvExportProgress::instance() {
    static CsvExportProgress *progress = new CsvExportProgress;
    return *progress;
}

double CsvExportProgress::fraction() const {
    // Also covers a declared length of 0, avoiding a division by zero. Above that the result is
    // capped: 120 of 100 bytes gives 1.0.
    if (total_ <= 0) return -1;
    return std::min(1.0, double(received_) / double(total_));
}

quint64 CsvExportProgress::begin() {
    busy_ = true;
    received_ = 0;
    total_ = -1;
    emit changed();
    return ++ticket_;
}

void CsvExportProgress::advance(quint64 ticket, qint64 received, qint64 total) {
    if (ticket != ticket_ || !busy_ || (received == received_ && total == total_)) return;
    received_ = received;
    total_ = total;
    emit changed();
}

void CsvExportProgress::end(quint64 ticket) {
    if (ticket != ticket_ || !busy_) return;
    busy_ = false;
    emit changed();
}

} // namespace corvela
