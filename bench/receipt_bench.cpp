// Laying out and writing a long A4 receipt: a cashier waits for it after every sale
// with printing on, so it should stay well under 100 ms.

#include "features/receipts/receipt_data.h"
#include "features/receipts/receipt_layout.h"
#include "features/receipts/receipts.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QPdfWriter>

using namespace corvela;

namespace {

// The lines differ in name alone, so items sets how much there is to lay out: 60 lines give an
// amount of 60 * 12.5 * 1.15 = 862.5, and 8 lines give 115.
ReceiptData longReceipt(int items) {
    ReceiptData data;
    data.shopName = QStringLiteral("Bright Wash");
    data.shopPhone = QStringLiteral("0302 555 010");
    data.shopLocation = QStringLiteral("Oxford Street, Osu");
    data.branchName = QStringLiteral("Osu");
    Order &o = data.order;
    o.id = QStringLiteral("TR-7Q2X9K4M");
    o.customer.edit().name = QStringLiteral("Ama Mensah");
    o.customer.edit().phone = QStringLiteral("0244000111");
    o.date = QStringLiteral("Mar 2025, 14:05pm");
    for (int i = 0; i < items; ++i) {
        OrderItem item;
        item.name = QStringLiteral("Trousers %1").arg(i);
        item.service = ServiceType::dryClean;
        item.extraServices = {ServiceType::ironing};
        item.quantityLabel = QStringLiteral("2 pcs");
        item.price = 12.5;
        o.items << item;
    }
    o.amount = items * 12.5 * 1.15;
    o.pickupDate = QStringLiteral("Mar 28, 2025");
    o.notes = QStringLiteral("No starch");
    return data;
}

// The synchronous task finishes inside the call.
QByteArray pdfNow(const ReceiptData &data, ReceiptPaper paper) {
    QByteArray out;
    // The lambda captures nothing, because a coroutine keeps its parameters in its own frame but
    // reaches captures through the lambda object. The bytes parameter refers to the local out, so
    // it must be written before pdfNow returns; if the awaited task suspended, the caller would
    // get an empty array.
    auto run = [](ReceiptData d, ReceiptPaper p, QByteArray &bytes) -> QCoro::Task<void> {
        bytes = co_await Receipts::pdf(std::move(d), p);
    };
    auto task = run(data, paper, out);
    return out;
}

void BM_layoutA4(benchmark::State &state) {
    const ReceiptData data = longReceipt(60);
    QBuffer sink;
    // Sink and writer are made once, so the timing covers building the layout and not the setup of
    // the device.
    QPdfWriter writer(&sink);
    for (auto _ : state) benchmark::DoNotOptimize(ReceiptLayout::build(data, ReceiptPaper::a4, writer));
}
BENCHMARK(BM_layoutA4)->Unit(benchmark::kMillisecond);

void BM_layoutAndWriteA4(benchmark::State &state) {
    const ReceiptData data = longReceipt(60);
    std::size_t bytes = 0;
    // Each pass overwrites the size, so the counter shows the last PDF's bytes, not a sum.
    for (auto _ : state) bytes = std::size_t(pdfNow(data, ReceiptPaper::a4).size());
    state.counters["pdf_bytes"] = double(bytes);
}
BENCHMARK(BM_layoutAndWriteA4)->Unit(benchmark::kMillisecond);

void BM_layoutAndWriteRoll80(benchmark::State &state) {
    const ReceiptData data = longReceipt(8);
    for (auto _ : state) benchmark::DoNotOptimize(pdfNow(data, ReceiptPaper::roll80));
}
BENCHMARK(BM_layoutAndWriteRoll80)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // Qt reads this when the application object is built, so it has to be set first; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
