/*
 * Follows receipts out of the program: as PDF bytes, through a print job and as a shared file. The
 * results are judged from outside by the poppler tools, which read back the text, fonts, page size
 * and pixels. Printing is tested twice, once with RecordingPrinting in place of the dialog and
 * once with Qt's own print dialog, which the test finds among the open windows and answers. Both
 * replacements, for printing and for opening folders, are global and are put back in TearDown().
 */
#include "receipt_fixture.h"

#include "core/files/file_delivery.h"
#include "features/receipts/receipt_layout.h"
#include "features/receipts/receipt_printing.h"
#include "features/receipts/receipts.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

using namespace corvela;
using namespace corvela::test;

namespace {

// The sign as amounts show it; the tests add a blank and the number.
const QString kCedi = QStringLiteral("GH\u20B5");

// Qt rounds a page size read in points; millimetres keep the fraction.
QSizeF points(const QPageSize &size) { return size.size(QPageSize::Millimeter) * (72 / 25.4); }

// Stands in for the system dialog: records what it was offered and prints to PDF.
class RecordingPrinting : public ReceiptPrinting {
public:
    QString jobName;
    std::optional<QPageLayout> format;
    QByteArray printed;

    // The last call wins: each one overwrites the name, format and bytes of the one before.
    QCoro::Task<void> print(QString name, QPageLayout offered, Render render) override {
        jobName = name;
        format = offered;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            // The writer lives in its own block, so it is gone before the buffer's bytes are
            // taken.
            QPdfWriter writer(&buffer);
            writer.setPageLayout(offered);
            // With margins of zero the painter's origin is the corner of the page. The layout's
            // positions already include the document margins and would otherwise be shifted by the
            // offered ones too.
            writer.setPageMargins(QMarginsF());
            render(writer);
        }
        printed = buffer.data();
        // Nothing here waits, but the function needs a co_ keyword to be a coroutine and return a
        // task.
        co_return;
    }
};

class ReceiptsOutputTest : public ReceiptTest {
protected:
    void SetUp() override {
        ReceiptTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Folders to be opened are noted in a list, so no file manager starts during a test. The
        // lambda holds this object, which is why TearDown() removes it.
        setFolderOpenerForTesting([this](const QString &folder) { opened << folder; });
    }
    void TearDown() override {
        setFolderOpenerForTesting({});
        // A replacement is a local variable of the test body and is already gone here, so the
        // pointer to it must not reach the next test.
        ReceiptPrinting::setInstanceForTesting(nullptr);
        ReceiptTest::TearDown();
    }

    QString save(const QString &name, const QByteArray &bytes) { return writeFile(dir.filePath(name), bytes); }
    static QString text(const QString &pdf) {
        // The dash makes pdftotext write to standard output, which run() returns.
        return QString::fromUtf8(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
    }
    static QString info(const QString &pdf) {
        return QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    }

    QTemporaryDir dir;
    QStringList opened;
};

} // namespace

TEST_F(ReceiptsOutputTest, EachPaperRendersWithItsTextsFontsAndSize) {
    // The pictures go to a directory named by the build, outside the temporary one, so they remain
    // after the test. pdftoppm does not create directories itself.
    QDir().mkpath(QStringLiteral(CORVELA_RECEIPT_PNG_DIR));
    struct Case {
        ReceiptPaper paper;
        int items;
        const char *pages;
    };
    const Case cases[] = {{ReceiptPaper::roll58, 2, "1"}, {ReceiptPaper::roll80, 2, "1"}, {ReceiptPaper::a4, 60, "3"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paper.name().toStdString());
        Order o = order(c.items);
        // Sixty items at 10 make 600, and 15 % of tax brings that to 690.
        o.amount = c.items == 2 ? 115 : 690;
        const ReceiptData d = data(o);
        const QString pdf = save(c.paper.name() + QStringLiteral(".pdf"), runTask(Receipts::pdf(d, c.paper)));

        const QString words = text(pdf);
        EXPECT_TRUE(words.contains(QStringLiteral("Bright Wash"))) << words.toStdString();
        EXPECT_TRUE(words.contains(QStringLiteral("TR-7Q2X9K4M")));
        EXPECT_TRUE(words.contains(kCedi + QStringLiteral(" ") + (c.items == 2 ? QStringLiteral("115.00")
                                                                              : QStringLiteral("690.00"))));
        EXPECT_TRUE(words.contains(QStringLiteral("Thank you!")));

        const QString meta = info(pdf);
        // pdfinfo pads its labels to a column, so the patterns allow any run of blanks.
        EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Title:\\s+Receipt TR-7Q2X9K4M"))));
        // The shop is checked as the creator in the XMP metadata, which pdfinfo prints only with
        // -meta.
        const QString xmp = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf}));
        EXPECT_TRUE(xmp.contains(QStringLiteral("<dc:creator><rdf:Seq><rdf:li>Bright Wash</rdf:li>")))
            << xmp.toStdString();
        EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("CreationDate:\\s+\\S"))));
        EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+") + QLatin1String(c.pages))))
            << meta.toStdString();
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(meta);
        ASSERT_TRUE(size.hasMatch()) << meta.toStdString();
        MeasuringWriter m;
        // The layout is built a second time from the same data, because a roll's height is known
        // only from its content.
        const ReceiptLayout layout = ReceiptLayout::build(d, c.paper, m.writer);
        // Qt's writer states the page in whole points.
        EXPECT_NEAR(size.captured(1).toDouble(), layout.pageSize.width(), 0.5) << meta.toStdString();
        EXPECT_NEAR(size.captured(2).toDouble(), layout.pageSize.height(), 0.5);

        // Both faces are embedded: nothing falls back to a face the printer may lack.
        const QString fonts = QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdf}));
        EXPECT_TRUE(fonts.contains(QStringLiteral("DejaVuSansMono"))) << fonts.toStdString();
        EXPECT_TRUE(fonts.contains(QStringLiteral("Manrope"))) << fonts.toStdString();

        const QString png = QStringLiteral(CORVELA_RECEIPT_PNG_DIR "/receipt-") + c.paper.name();
        // With -singlefile only the first page is drawn and no page number is added to the name.
        // The tool appends .png itself, so the path passed here has no ending.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
                                         QStringLiteral("-singlefile"), pdf, png});
        // A file that does not exist has size 0, so this also catches a picture that was never
        // written.
        EXPECT_GT(QFile(png + QStringLiteral(".png")).size(), 1000);
    }
}

TEST_F(ReceiptsOutputTest, PrintingOffersTheJobAndFormatAndPrintsTheOrderAsItWas) {
    RecordingPrinting printing;
    ReceiptPrinting::setInstanceForTesting(&printing);
    loadShop(profile(QStringLiteral("Bright Wash")), {branch(QStringLiteral("BR-OSU"), QStringLiteral("Osu"))});
    runTask(ReceiptPaper::save(ReceiptPaper::roll58));

    // The saved paper by default; the roll is offered at its width, the receipt's height.
    runTask(Receipts::printReceipt(order()));
    EXPECT_EQ(printing.jobName, QStringLiteral("Receipt TR-7Q2X9K4M"));
    ASSERT_TRUE(printing.format);
    // fullRectPoints() gives whole points, so the height below is compared to within 1.
    const QSizeF offered = printing.format->fullRectPoints().size();
    EXPECT_NEAR(points(printing.format->pageSize()).width(), 161.5748, 1e-3);
    // The dialog is offered the paper's print margin, 5 mm on a roll, and not the 6 pt that the
    // layout keeps at its sides.
    EXPECT_NEAR(printing.format->margins(QPageLayout::Point).left(), 14.1732, 1e-3);
    MeasuringWriter m;
    // The expected height comes from the same stored shop and order as the print job; another
    // header would give another height.
    const ReceiptLayout roll = ReceiptLayout::build(ReceiptData::forOrder(order()), ReceiptPaper::roll58, m.writer);
    EXPECT_NEAR(offered.height(), roll.pageSize.height(), 1);
    const QString words = text(save(QStringLiteral("printed.pdf"), printing.printed));
    EXPECT_TRUE(words.contains(QStringLiteral("TR-7Q2X9K4M")));
    EXPECT_TRUE(words.contains(QStringLiteral("Osu")));

    // A named paper wins; the document is the receipt taken when printing began.
    runTask(Receipts::printReceipt(order(), ReceiptPaper::a4));
    EXPECT_NEAR(points(printing.format->pageSize()).height(), 841.8898, 1e-3);
    EXPECT_NEAR(printing.format->margins(QPageLayout::Point).top(), 56.6929, 1e-3);
}

TEST_F(ReceiptsOutputTest, TheSystemDialogOpensWithoutBlockingAndPrintsWhenAccepted) {
    loadShop(profile(QStringLiteral("Bright Wash")));
    const auto findDialog = [] {
        // Only a visible dialog counts, so one that was closed but not yet deleted is not mistaken
        // for the next.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QPrintDialog *>(w); d && d->isVisible()) return d;
        // The cast gives both returns the same type, which a lambda without a declared return type
        // needs.
        return static_cast<QPrintDialog *>(nullptr);
    };

    // Cancelled: the task ends and nothing is printed.
    bool done = false;
    // The lambda is a temporary in spirit: its flag comes as a parameter and not as a capture,
    // since a coroutine does not keep the closure's captures alive. The task is held in a variable
    // and not awaited, so the test goes on while the dialog is open.
    auto cancelled = [](bool &flag) -> QCoro::Task<void> {
        co_await Receipts::printReceipt(order(), ReceiptPaper::roll80);
        flag = true;
    }(done);
    ASSERT_TRUE(waitUntil([&] { return findDialog() != nullptr; }));
    EXPECT_FALSE(done); // the dialog is up and the event loop runs on
    QPrintDialog *dialog = findDialog();
    EXPECT_EQ(dialog->printer()->docName(), QStringLiteral("Receipt TR-7Q2X9K4M"));
    EXPECT_NEAR(points(dialog->printer()->pageLayout().pageSize()).width(), 226.7717, 1e-3);
    dialog->reject();
    // The task ends through the event loop, so the flag is waited for and not read at once.
    EXPECT_TRUE(waitUntil([&] { return done; }));

    // Without a named paper the dialog's printer carries the saved one.
    struct Case {
        ReceiptPaper saved;
        double width, height; // points; 0: the receipt's own height
    };
    const Case cases[] = {{ReceiptPaper::roll58, 161.5748, 0}, {ReceiptPaper::roll80, 226.7717, 0},
                          {ReceiptPaper::a4, 595.2756, 841.8898}};
    for (const Case &c : cases) {
        runTask(ReceiptPaper::save(c.saved));
        // The flag is still true from the round before and would end the wait below too early.
        done = false;
        auto offered = [](bool &flag) -> QCoro::Task<void> {
            co_await Receipts::printReceipt(order());
            flag = true;
        }(done);
        ASSERT_TRUE(waitUntil([&] { return findDialog() != nullptr; }));
        const QPageSize size = findDialog()->printer()->pageLayout().pageSize();
        EXPECT_NEAR(points(size).width(), c.width, 1e-3) << c.saved.name().toStdString();
        if (c.height > 0) {
            EXPECT_NEAR(points(size).height(), c.height, 1e-3);
        }
        // Each call opens a dialog of its own. This one must be closed and its task ended before
        // the next round searches again.
        findDialog()->reject();
        EXPECT_TRUE(waitUntil([&] { return done; }));
    }

    // Accepted with a file as the printer: the receipt is drawn there.
    const QString file = dir.filePath(QStringLiteral("dialog.pdf"));
    done = false;
    auto accepted = [](bool &flag) -> QCoro::Task<void> {
        co_await Receipts::printReceipt(order(), ReceiptPaper::roll80);
        flag = true;
    }(done);
    ASSERT_TRUE(waitUntil([&] { return findDialog() != nullptr; }));
    dialog = findDialog();
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(file);
    // As a printer's own default paper comes back from the dialog.
    dialog->printer()->setPageSize(QPageSize(QPageSize::Letter));
    dialog->done(QDialog::Accepted);
    EXPECT_TRUE(waitUntil([&] { return done; }));
    const QString words = text(file);
    EXPECT_TRUE(words.contains(QStringLiteral("TR-7Q2X9K4M")));
    EXPECT_TRUE(words.contains(kCedi + QStringLiteral(" 115.00")));
    // Printed on the roll, not on a page the dialog defaults to.
    EXPECT_TRUE(info(file).contains(QRegularExpression(QStringLiteral("Page size:\\s+227 x 2"))))
        << info(file).toStdString();
}

TEST_F(ReceiptsOutputTest, ShareSavesOnTheSavedPaperUnderANewNameEachTime) {
    loadShop(profile(QStringLiteral("Bright Wash")));
    runTask(ReceiptPaper::save(ReceiptPaper::a4));
    const QString first = runTask(Receipts::share(order()));
    // The same order again: the first file must stay, so the second gets a number before its
    // ending.
    const QString second = runTask(Receipts::share(order()));
    const QString folder = QDir(downloadsDir()).absolutePath();
    EXPECT_EQ(first, QStringLiteral("Saved to ") + QDir(folder).filePath(QStringLiteral("receipt-TR-7Q2X9K4M.pdf")));
    EXPECT_EQ(second,
              QStringLiteral("Saved to ") + QDir(folder).filePath(QStringLiteral("receipt-TR-7Q2X9K4M (2).pdf")));
    const QString saved = QDir(folder).filePath(QStringLiteral("receipt-TR-7Q2X9K4M.pdf"));
    EXPECT_TRUE(info(saved).contains(QRegularExpression(QStringLiteral("Page size:\\s+595"))));
    EXPECT_TRUE(text(saved).contains(QStringLiteral("Bright Wash")));
}

TEST_F(ReceiptsOutputTest, AReceiptOfAVeryLongOrderIdentifierIsStillSaved) {
    loadShop(profile(QStringLiteral("Bright Wash")));
    Order first = order();
    // 3 + 297 = 300 characters, more than the 255 bytes that common file systems allow for a name,
    // even before the prefix and ending.
    first.id = QStringLiteral("TR-") + QString(297, QLatin1Char('9'));
    Order second = first;
    // The two identifiers differ only in their last character, far behind the point where a name
    // has to be cut.
    second.id.chop(1);
    second.id += QLatin1Char('8');
    const QString a = runTask(Receipts::share(first));
    const QString b = runTask(Receipts::share(second));
    ASSERT_TRUE(a.startsWith(QStringLiteral("Saved to ")));
    // "Saved to " is 9 characters long; the rest of the message is the path.
    const QString pathA = a.mid(9), pathB = b.mid(9);
    EXPECT_NE(pathA, pathB) << "two orders, two files";
    for (const QString &path : {pathA, pathB}) {
        const QFileInfo file(path);
        EXPECT_TRUE(file.exists()) << path.toStdString();
        EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("receipt-TR-999")));
        EXPECT_TRUE(file.fileName().endsWith(QStringLiteral(".pdf")));
    }
    EXPECT_TRUE(text(pathA).contains(QStringLiteral("Bright Wash")));
}

// Emoji in a name or an item print in colour: the PDF holds them as pictures over the
// line, whose words stay text.
TEST_F(ReceiptsOutputTest, EmojiPrintInColour) {
    QDir().mkpath(QStringLiteral(CORVELA_RECEIPT_PNG_DIR));
    Order o = order(2);
    o.customer.edit().name = QStringLiteral("Yaw Darko \U0001F455\U0001F600");
    o.items[0].name = QStringLiteral("Shirt \U0001F455");
    const QString pdf = save(QStringLiteral("emoji.pdf"), runTask(Receipts::pdf(data(o), ReceiptPaper::roll80)));
    // Only the words before the pictures are looked for, as the text is what must survive beside
    // them.
    EXPECT_TRUE(text(pdf).contains(QStringLiteral("Yaw Darko")));
    const QString png = QStringLiteral(CORVELA_RECEIPT_PNG_DIR "/receipt-emoji");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
                                     QStringLiteral("-singlefile"), pdf, png});
    const QImage image(png + QStringLiteral(".png"));
    // A picture that is missing or unreadable loads as a null image, and the count below would
    // then say nothing about colour.
    ASSERT_FALSE(image.isNull());
    // Saturation runs from 0 to 255 and is 0 for black, white and the greys at the edges of
    // letters, so plain text adds nothing to the count.
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) coloured += QColor(image.pixel(x, y)).hsvSaturation() > 100;
    // Three emoji of some 15 px square at 150 dpi; the rest of a receipt is black on white.
    EXPECT_GT(coloured, 150);
}
