/*
 * Turns an order into a receipt and delivers it as PDF bytes, as a file or through the print
 * dialog. The order is first copied into ReceiptData, and the layout is then built on the very
 * device that paints it. A roll has no fixed height, so printing lays it out once beforehand just
 * to learn the height to offer. Only automatic printing swallows failures; the other paths hand
 * them to the caller.
 */
#include "features/receipts/receipts.h"

#include "core/async/fire_and_forget.h"
#include "core/data/local_store.h"
#include "core/files/file_delivery.h"
#include "features/receipts/receipt_layout.h"
#include "features/receipts/receipt_printing.h"

#include <QBuffer>
#include <QDateTime>
#include <QPageSize>
#include <QPdfWriter>

namespace corvela {

const QString Receipts::kAutoPrintKey = QStringLiteral("receipt_auto_print");

namespace {

QPageLayout pageLayoutOf(QSizeF size, double margin) {
    // Qt keeps sizes given in points as whole points; millimetres keep the fraction.
    constexpr double kPtToMm = 25.4 / 72;
    // ExactMatch keeps Qt from swapping a size for a standard one close to it. The 58 mm paper
    // arrives as about 161.57 pt and turns back into 57 mm here.
    const QPageSize pageSize(size * kPtToMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    // The layout's unit is points although the page size is in millimetres, so the margin is
    // passed unconverted.
    return QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

// Lays the receipt out on the device it is drawn on, so measuring and drawing agree.
void render(const ReceiptData &data, ReceiptPaper paper, QPagedPaintDevice &device) {
    ReceiptLayout::build(data, paper, device).paint(device);
}

// Qt's writer has no author entry; the document's XMP metadata carries it.
QByteArray xmpMetadata(const ReceiptData &data) {
    const QDateTime now = QDateTime::currentDateTime();
    // A time with a fixed offset is written with it, as in +02:00; a plain local time would be
    // written without any zone.
    const QString created = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
    // The four values go in with one arg() call, so a "%3" inside a shop name stays text instead
    // of being replaced in a later pass. Escaping keeps characters such as & and < in the order id
    // or shop name from breaking the XML.
    const QString xmp =
        QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                       "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                       "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
                       "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
                       "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
                       "<xmp:CreateDate>%3</xmp:CreateDate>\n"
                       "<xmp:CreatorTool>%4</xmp:CreatorTool>\n"
                       "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>")
            .arg(Receipts::jobName(data.order).toHtmlEscaped(), data.shopName.toHtmlEscaped(), created,
                 ReceiptData::kDefaultShopName);
    return xmp.toUtf8();
}

QByteArray pdfBytes(const ReceiptData &data, ReceiptPaper paper) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block so that it is finished and gone before the buffer's
        // bytes are taken.
        QPdfWriter writer(&buffer);
        writer.setTitle(Receipts::jobName(data.order));
        writer.setCreator(ReceiptData::kDefaultShopName);
        writer.setDocumentXmpMetadata(xmpMetadata(data));
        const ReceiptLayout layout = ReceiptLayout::build(data, paper, writer);
        // The page size comes from the layout, because a roll's height is known only once the
        // receipt is built. It has to be set before painting starts, or the first page would keep
        // the writer's earlier size.
        writer.setPageLayout(pageLayoutOf(layout.pageSize, 0));
        layout.paint(writer);
    }
    return buffer.data();
}

} // namespace

QCoro::Task<void> Receipts::setAutoPrint(bool value) { co_await LocalStore::instance().setBool(kAutoPrintKey, value); }

namespace {

// Takes the order by value because the coroutine goes on after printIfAutomatic() has returned.
QCoro::Task<void> printQuietly(Order order) {
    try {
        auto printing = Receipts::printReceipt(std::move(order));
        co_await printing;
    } catch (...) {
        // The order is saved whatever the printer does.
    }
}

} // namespace

// Readiness is tested first, so the preference is not read from a store that is not ready yet; in
// that case nothing prints.
void Receipts::printIfAutomatic(Order order) {
    if (!LocalStore::isReady() || !LocalStore::instance().getBool(kAutoPrintKey)) return;
    fireAndForget(printQuietly(std::move(order)), QStringLiteral("Printing the receipt of a new order"));
}

// Nothing here waits: the bytes are built during the call, on the caller's thread.
QCoro::Task<QByteArray> Receipts::pdf(ReceiptData data, ReceiptPaper paper) { co_return pdfBytes(data, paper); }

QPageLayout Receipts::printFormat(const ReceiptData &data, ReceiptPaper paper) {
    const ReceiptPaperFormat &format = paper.format();
    QSizeF size(format.pageWidth, format.pageHeight);
    // The printer is not chosen yet, so a PDF writer stands in to measure the height and what it
    // writes is thrown away. A4 skips this and keeps its fixed 297 mm.
    if (paper.isRoll()) {
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QPdfWriter measure(&sink);
        size.setHeight(ReceiptLayout::build(data, paper, measure).pageSize.height());
    }
    return pageLayoutOf(size, format.printMargin);
}

QString Receipts::jobName(const Order &order) { return QStringLiteral("Receipt ") + order.id; }

QCoro::Task<void> Receipts::printReceipt(Order order, std::optional<ReceiptPaper> paper) {
    // Taken now: later changes of the order or the profile do not reach this print.
    const ReceiptData data = ReceiptData::forOrder(order);
    const ReceiptPaper chosen = paper.value_or(ReceiptPaper::saved());
    // Captures copies, so the drawing function does not depend on this coroutine's locals. It lays
    // the receipt out afresh on the printer, whose text measures can differ from those behind the
    // offered format.
    ReceiptPrinting::Render draw = [data, chosen](QPagedPaintDevice &device) { render(data, chosen, device); };
    QPageLayout format = printFormat(data, chosen);
    auto printing = ReceiptPrinting::instance().print(jobName(order), std::move(format), std::move(draw));
    co_await printing;
}

QCoro::Task<QString> Receipts::share(Order order) {
    const ReceiptData data = ReceiptData::forOrder(order);
    // The PDF is complete before delivery starts, so a failing layout never reaches deliverFile().
    QByteArray bytes = pdfBytes(data, ReceiptPaper::saved());
    auto delivery = deliverFile(std::move(bytes), data.fileName());
    co_return co_await delivery;
}

} // namespace corvela
