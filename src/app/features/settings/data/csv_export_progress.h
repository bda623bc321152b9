#pragma once

#include <QObject>

namespace corvela {

// How far the running spreadsheet export has come, for a progress ring or bar. One
// process-wide instance; it follows the export started last.
class CsvExportProgress : public QObject {
    Q_OBJECT
public:
    static CsvExportProgress &instance();

    bool busy() const { return busy_; }
    qint64 received() const { return received_; }
    // -1 while the server has not said how long the file is.
    qint64 total() const { return total_; }
    // received / total from 0 to 1, or -1 when the total is unknown (an indeterminate ring).
    double fraction() const;

    // The export's own steps; `begin` returns the ticket the other two take, so an
    // earlier export that ends late changes nothing.
    quint64 begin();
    void advance(quint64 ticket, qint64 received, qint64 total);
    void end(quint64 ticket);

signals:
    void changed();

private:
    CsvExportProgress() = default;

    bool busy_ = false;
    qint64 received_ = 0;
    qint64 total_ = -1;
    quint64 ticket_ = 0;
};

} // namespace corvela
