#pragma once

// Stands in for the system's print dialog and records what it was offered.

#include "features/receipts/receipt_printing.h"

#include <QPageLayout>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace corvela::test {

class RecordingPrinting : public ReceiptPrinting {
public:
    QStringList jobs;
    std::optional<QPageLayout> format;
    bool fail = false;

    QCoro::Task<void> print(QString jobName, QPageLayout offered, Render) override {
        if (fail) throw std::runtime_error("no printer");
        jobs << jobName;
        format = offered;
        co_return;
    }
};

} // namespace corvela::test
