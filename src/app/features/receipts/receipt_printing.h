#pragma once

#include <QCoro/QCoroTask>
#include <QPageLayout>
#include <QString>

#include <functional>

class QPagedPaintDevice;

namespace corvela {

// The operating system's print dialog, behind a seam that tests replace.
class ReceiptPrinting {
public:
    // Paints the whole document on the printer the user chose.
    using Render = std::function<void(QPagedPaintDevice &device)>;

    virtual ~ReceiptPrinting() = default;

    // Opens the dialog with the job name and page format offered and returns at once to
    // the event loop; completes when the dialog has closed (and the job was rendered,
    // when the user printed). Failures reach the caller.
    virtual QCoro::Task<void> print(QString jobName, QPageLayout format, Render render) = 0;

    // The dialog of this system, or the one a test installed.
    static ReceiptPrinting &instance();
    // nullptr restores the system dialog.
    static void setInstanceForTesting(ReceiptPrinting *printing);
};

// The print dialog of Qt PrintSupport, opened without a nested event loop.
class DialogReceiptPrinting : public ReceiptPrinting {
public:
    QCoro::Task<void> print(QString jobName, QPageLayout format, Render render) override;
};

} // namespace corvela
