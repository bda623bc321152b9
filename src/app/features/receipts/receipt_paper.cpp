/*
 * Maps each paper kind to a stored name, a label and fixed measurements, and keeps the user's
 * choice in the local store. Saving writes name(), and saved() finds the kind again through
 * fromName(), so a renamed kind would make choices stored earlier read as roll80.
 */
#include "features/receipts/receipt_paper.h"

#include "core/data/local_store.h"

namespace corvela {

const QString ReceiptPaper::kPreferenceKey = QStringLiteral("receipt_paper");

namespace {

// A point is 1/72 inch and an inch is 25.4 mm, so 80 mm becomes about 226.77 pt. The margins and
// font sizes below are points already and are not scaled.
constexpr double kMmToPt = 72.0 / 25.4;

// The 58 mm paper prints on the 57 mm roll format.
const ReceiptPaperFormat kRoll58{57 * kMmToPt, 0, 5 * kMmToPt, QMarginsF(6, 8, 6, 12), 7.5};
const ReceiptPaperFormat kRoll80{80 * kMmToPt, 0, 5 * kMmToPt, QMarginsF(6, 8, 6, 12), 8.5};
const ReceiptPaperFormat kA4{210 * kMmToPt, 297 * kMmToPt, 20 * kMmToPt, QMarginsF(56, 56, 56, 56), 10.5};

} // namespace

QString ReceiptPaper::name() const {
    switch (value_) {
    case roll58: return QStringLiteral("roll58");
    case roll80: return QStringLiteral("roll80");
    case a4: break;
    }
    return QStringLiteral("a4");
}

QString ReceiptPaper::label() const {
    switch (value_) {
    case roll58: return QStringLiteral("58 mm till roll");
    case roll80: return QStringLiteral("80 mm till roll");
    case a4: break;
    }
    return QStringLiteral("A4 page");
}

// The reference is to a constant of this file, so it outlives the ReceiptPaper it was asked of.
const ReceiptPaperFormat &ReceiptPaper::format() const {
    switch (value_) {
    case roll58: return kRoll58;
    case roll80: return kRoll80;
    case a4: break;
    }
    return kA4;
}

// The match is exact and case-sensitive: "a4" is found, "A4" gives nullopt.
std::optional<ReceiptPaper> ReceiptPaper::fromName(const QString &name) {
    for (Value v : kValues)
        if (ReceiptPaper(v).name() == name) return ReceiptPaper(v);
    return std::nullopt;
}

ReceiptPaper ReceiptPaper::saved() {
    const std::optional<QString> stored = LocalStore::instance().getText(kPreferenceKey);
    if (!stored) return roll80;
    return fromName(*stored).value_or(roll80);
}

QCoro::Task<void> ReceiptPaper::save(ReceiptPaper paper) {
    co_await LocalStore::instance().setText(kPreferenceKey, paper.name());
}

} // namespace corvela
