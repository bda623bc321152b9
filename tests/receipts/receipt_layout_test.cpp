/*
 * Checks what a receipt says and where its lines land, without rendering a document. The tests
 * follow the data: first the paper formats and stored preferences, then ReceiptData with its
 * header and totals, then the text boxes and rules that ReceiptLayout::build() makes from the two.
 * Positions are in points from the page's top left corner. Line heights depend on the font, so
 * most vertical checks compare a box with its neighbour, and only margins and gaps are given as
 * fixed numbers.
 */
#include "receipt_fixture.h"

#include "features/receipts/receipt_layout.h"
#include "features/receipts/receipts.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>

using namespace corvela;
using namespace corvela::test;

namespace {

ReceiptLayout layoutOf(const ReceiptData &data, ReceiptPaper paper) {
    // The writer is needed only while build() measures; it is gone when the layout reaches the
    // caller.
    MeasuringWriter m;
    return ReceiptLayout::build(data, paper, m.writer);
}

// The index of the first line with that text, or -1.
qsizetype indexOf(const QStringList &texts, const QString &text) { return texts.indexOf(text); }

} // namespace

class ReceiptPaperTest : public ReceiptTest {};

TEST_F(ReceiptPaperTest, FormatsAndTextSizesPerPaper) {
    struct Case {
        ReceiptPaper paper;
        const char *name;
        const char *label;
        // In points, at 72 / 25.4 per millimetre. A height of 0 marks a roll, whose length comes
        // from its content.
        double width, height, printMargin;
        QMarginsF margins;
        // The sizes hang together: small is base - 1 and strong is base + 1 on every paper, while
        // the heading is base + 4 on the rolls and base + 8 on A4.
        double base, small, heading, strong;
    };
    // The widths are 57, 80 and 210 mm: 57 x 72 / 25.4 = 161.5748, so the roll labelled 58 mm is
    // laid out 57 mm wide. The print margins are 5 mm (14.1732) on rolls and 20 mm (56.6929) on
    // A4. QMarginsF takes left, top, right, bottom, so a roll has 8 above and 12 below.
    const Case cases[] = {
        {ReceiptPaper::roll58, "roll58", "58 mm till roll", 161.5748, 0, 14.1732, QMarginsF(6, 8, 6, 12), 7.5, 6.5,
         11.5, 8.5},
        {ReceiptPaper::roll80, "roll80", "80 mm till roll", 226.7717, 0, 14.1732, QMarginsF(6, 8, 6, 12), 8.5, 7.5,
         12.5, 9.5},
        {ReceiptPaper::a4, "a4", "A4 page", 595.2756, 841.8898, 56.6929, QMarginsF(56, 56, 56, 56), 10.5, 9.5, 18.5,
         11.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.paper.name(), QLatin1String(c.name));
        EXPECT_EQ(c.paper.label(), QLatin1String(c.label));
        // The stored preference is the name, so it has to lead back to the same paper.
        EXPECT_EQ(ReceiptPaper::fromName(QLatin1String(c.name)), c.paper);
        const ReceiptPaperFormat &f = c.paper.format();
        EXPECT_NEAR(f.pageWidth, c.width, 1e-4);
        EXPECT_NEAR(f.pageHeight, c.height, 1e-4);
        EXPECT_NEAR(f.printMargin, c.printMargin, 1e-4);
        EXPECT_EQ(f.documentMargins, c.margins);
        EXPECT_EQ(ReceiptLayout::fontSize(c.paper, ReceiptTextStyle::base), c.base);
        EXPECT_EQ(ReceiptLayout::fontSize(c.paper, ReceiptTextStyle::small), c.small);
        EXPECT_EQ(ReceiptLayout::fontSize(c.paper, ReceiptTextStyle::heading), c.heading);
        EXPECT_EQ(ReceiptLayout::fontSize(c.paper, ReceiptTextStyle::strong), c.strong);
        EXPECT_EQ(ReceiptLayout::font(c.paper, ReceiptTextStyle::strong).pointSizeF(), c.strong);
    }
    // The faces: a monospaced body that has the cedi sign, an extra-bold heading.
    const QFont body = ReceiptLayout::font(ReceiptPaper::roll80, ReceiptTextStyle::base);
    // QFontInfo describes the font Qt really picked, where QFont would only repeat the request. A
    // missing face therefore shows up here.
    EXPECT_TRUE(QFontInfo(body).fixedPitch());
    // Amounts are printed with this sign, so the body font must hold the glyph itself.
    EXPECT_TRUE(QFontMetricsF(body).inFont(QChar(0x20B5)));
    const QFont heading = ReceiptLayout::font(ReceiptPaper::roll80, ReceiptTextStyle::heading);
    EXPECT_EQ(QFontInfo(heading).family(), QStringLiteral("Manrope"));
    EXPECT_EQ(heading.weight(), QFont::ExtraBold);
}

TEST_F(ReceiptPaperTest, SavedPaperAndAutoPrintPreferences) {
    // Nothing has been saved in this test yet, so this is the default.
    EXPECT_EQ(ReceiptPaper::saved(), ReceiptPaper::roll80);
    // A name that matches no paper must end in the default too, not in an error.
    runTask(LocalStore::instance().setText(QStringLiteral("receipt_paper"), QStringLiteral("roll99")));
    EXPECT_EQ(ReceiptPaper::saved(), ReceiptPaper::roll80);
    runTask(ReceiptPaper::save(ReceiptPaper::a4));
    EXPECT_EQ(LocalStore::instance().getText(QStringLiteral("receipt_paper")), QStringLiteral("a4"));
    runTask(ReceiptPaper::save(ReceiptPaper::roll58));
    // A restart reads the stored preferences back.
    runTask(Receipts::setAutoPrint(true));
    // The instance is dropped and loaded anew, so the values below come from storage and not from
    // what the old instance held in memory.
    LocalStore::resetForTesting();
    runTask(LocalStore::init());
    EXPECT_EQ(ReceiptPaper::saved(), ReceiptPaper::roll58);
    EXPECT_TRUE(LocalStore::instance().getBool(QStringLiteral("receipt_auto_print")));
    runTask(Receipts::setAutoPrint(false));
    // The fallback passed here is true, so false can only come from a stored value. With a
    // fallback of false, a preference that was never written would pass as well.
    EXPECT_FALSE(LocalStore::instance().getBool(QStringLiteral("receipt_auto_print"), true));
}

class ReceiptDataTest : public ReceiptTest {};

TEST_F(ReceiptDataTest, HeaderFromTheProfileAndTheOrdersBranch) {
    // The branch has the identifier that order() carries; that match is what brings its name onto
    // the receipt. The shop's name is padded to show that it is trimmed, like the phone and
    // location from profile().
    loadShop(profile(QStringLiteral("  Bright Wash  ")), {branch(QStringLiteral("BR-OSU"), QStringLiteral(" Osu "))});
    const ReceiptData d = ReceiptData::forOrder(order());
    EXPECT_EQ(d.shopName, QStringLiteral("Bright Wash"));
    EXPECT_EQ(d.shopPhone, QStringLiteral("0302 555 010"));
    EXPECT_EQ(d.shopLocation, QStringLiteral("Oxford Street, Osu"));
    EXPECT_EQ(d.branchName, QStringLiteral(" Osu ")); // as stored
    EXPECT_EQ(d.fileName(), QStringLiteral("receipt-TR-7Q2X9K4M.pdf"));

    Order elsewhere = order();
    // No branch has this identifier. The receipt is still made, with an empty branch name, and the
    // layout then leaves that line out.
    elsewhere.branchId = QStringLiteral("BR-GONE");
    EXPECT_EQ(ReceiptData::forOrder(elsewhere).branchName, QString());
}

TEST_F(ReceiptDataTest, TheShopNameFallsBackToCorvela) {
    // Before anything is loaded, without a profile, and with a name of blanks.
    EXPECT_EQ(ReceiptData::forOrder(order()).shopName, QStringLiteral("Corvela"));
    // The stores are open from here on but hold no profile, which is a different case from the one
    // above, where they were not loaded at all.
    loadShop(std::nullopt);
    ReceiptData d = ReceiptData::forOrder(order());
    EXPECT_EQ(d.shopName, QStringLiteral("Corvela"));
    EXPECT_EQ(d.shopPhone, QString());
    EXPECT_EQ(d.shopLocation, QString());
    // No flush follows, yet the next forOrder() must already see this profile.
    AppData::shop().save(profile(QStringLiteral("   ")), false);
    d = ReceiptData::forOrder(order());
    EXPECT_EQ(d.shopName, QStringLiteral("Corvela"));
    // Only the name falls back. The rest of a profile with a blank name is still used.
    EXPECT_EQ(d.shopPhone, QStringLiteral("0302 555 010"));
    // The fallback has to reach the paper as well: the shop's name is the first line of the
    // column.
    const QStringList texts = layoutOf(d, ReceiptPaper::roll80).texts();
    EXPECT_EQ(texts.first(), QStringLiteral("Corvela"));
}

TEST_F(ReceiptDataTest, TotalsAndTheTaxRow) {
    struct Case {
        double subtotal, total;
        const char *taxLabel; // nullptr: no tax row
    };
    // The tax is what the total has above the subtotal, and the rate is worked out from it: 112.5
    // - 100 = 12.5, over 100 gives 12.5 %. The label keeps one decimal at most, so 12.34 % reads
    // 12.3 and 15 % has no decimals. A difference of 0.003 counts as no tax, while 0.005 still
    // gets a row although its rate rounds to 0. A total of 0 lies below the subtotal and gives no
    // tax row either.
    const Case cases[] = {
        {100, 115, "Tax (15%)"},    {100, 112.5, "Tax (12.5%)"}, {100, 117.5, "Tax (17.5%)"},
        {100, 100.003, nullptr},    {100, 100.005, "Tax (0%)"}, {100, 0, nullptr},
        {100, 112.34, "Tax (12.3%)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        // Starting from no items makes the one added below the whole subtotal.
        Order o = order(0);
        o.items << item(QStringLiteral("Duvet"), c.subtotal);
        o.amount = c.total;
        o.amountPaid = 20;
        const QList<QPair<QString, QString>> totals = data(o).totals();
        QStringList labels;
        for (const auto &row : totals) labels << row.first;
        QStringList expected{QStringLiteral("Subtotal")};
        if (c.taxLabel) expected << QLatin1String(c.taxLabel);
        expected << QStringLiteral("Total") << QStringLiteral("Paid") << QStringLiteral("Balance due");
        EXPECT_EQ(labels, expected);
        EXPECT_EQ(totals.first().second, QStringLiteral("GH\u20B5 100.00"));
        // The row is looked up by its label because its index depends on the tax row: 2 without
        // one, 3 with it.
        EXPECT_EQ(totals.at(labels.indexOf(QStringLiteral("Paid"))).second, QStringLiteral("GH\u20B5 20.00"));
    }
}

class ReceiptLayoutTest : public ReceiptTest {};

TEST_F(ReceiptLayoutTest, TheColumnInOrder) {
    const ReceiptLayout layout = layoutOf(data(), ReceiptPaper::roll80);
    // A row gives its label first and its value next. The amounts follow from the default order:
    // 50 + 50 = 100, 115 - 100 = 15 of tax, 115 - 50 = 65 still due. The services line starts with
    // two blanks, which are its indent.
    const QStringList expected{
        QStringLiteral("Bright Wash"), QStringLiteral("Osu"), QStringLiteral("Oxford Street, Osu"),
        QStringLiteral("0302 555 010"),
        QStringLiteral("Receipt"), QStringLiteral("TR-7Q2X9K4M"), QStringLiteral("Date"),
        QStringLiteral("Mar 2025, 14:05pm"), QStringLiteral("Customer"), QStringLiteral("Ama Mensah"),
        QStringLiteral("Phone"), QStringLiteral("0244000111"),
        QStringLiteral("Shirt"), QStringLiteral("GH\u20B5 50.00"),
        QStringLiteral("  Dry Clean + Ironing \u00B7 2 pcs"),
        QStringLiteral("Trousers 1"), QStringLiteral("GH\u20B5 50.00"),
        QStringLiteral("  Dry Clean + Ironing \u00B7 2 pcs"),
        QStringLiteral("Subtotal"), QStringLiteral("GH\u20B5 100.00"), QStringLiteral("Tax (15%)"),
        QStringLiteral("GH\u20B5 15.00"), QStringLiteral("Total"), QStringLiteral("GH\u20B5 115.00"),
        QStringLiteral("Paid"), QStringLiteral("GH\u20B5 50.00"), QStringLiteral("Balance due"),
        QStringLiteral("GH\u20B5 65.00"),
        QStringLiteral("Pickup"), QStringLiteral("Mar 28, 2025, 10:00 AM - 12:00 PM"), QStringLiteral("Status"),
        QStringLiteral("Ready"), QStringLiteral("Notes: No starch"), QStringLiteral("Thank you!"),
        QStringLiteral("Keep this receipt to collect your items."),
    };
    EXPECT_EQ(layout.texts(), expected);
    ASSERT_EQ(layout.rules.size(), 4);
    EXPECT_EQ(layout.pageCount, 1);

    // Styles, alignment and the row geometry.
    const QRectF column = layout.column;
    EXPECT_EQ(layout.find(QStringLiteral("Bright Wash"))->style, ReceiptTextStyle::heading);
    // A heading is centred by its measured width, hence the wider tolerance than for edges set
    // from the column.
    EXPECT_NEAR(layout.find(QStringLiteral("Bright Wash"))->rect.center().x(), column.center().x(), 0.01);
    EXPECT_EQ(layout.find(QStringLiteral("Osu"))->style, ReceiptTextStyle::small);
    EXPECT_EQ(layout.find(QStringLiteral("Total"))->style, ReceiptTextStyle::strong);
    EXPECT_EQ(layout.find(QStringLiteral("Balance due"))->style, ReceiptTextStyle::strong);
    EXPECT_EQ(layout.find(QStringLiteral("Paid"))->style, ReceiptTextStyle::base);
    const ReceiptTextBox *label = layout.find(QStringLiteral("Receipt"));
    const ReceiptTextBox *value = layout.find(QStringLiteral("TR-7Q2X9K4M"));
    // A label starts at the column's left edge and its value ends at the right edge, both from the
    // same top. This is the form of every label and value row checked here.
    EXPECT_EQ(label->rect.left(), column.left());
    EXPECT_NEAR(value->rect.right(), column.right(), 1e-9);
    EXPECT_EQ(label->rect.top(), value->rect.top());
    // Both items have this same services line. The box found is the first one, as the gap to the
    // second item below shows.
    const ReceiptTextBox *services = layout.find(QStringLiteral("  Dry Clean + Ironing \u00B7 2 pcs"));
    // The indent is made of blanks in the text, so the box itself still starts at the column's
    // edge.
    EXPECT_EQ(services->rect.left(), column.left());
    EXPECT_EQ(services->style, ReceiptTextStyle::small);
    // 2 pt after each item, 4 pt before the notes, 8 pt before the thanks.
    const ReceiptTextBox *second = layout.find(QStringLiteral("Trousers 1"));
    EXPECT_NEAR(second->rect.top() - services->rect.bottom(), 2, 1e-9);
    const ReceiptTextBox *notes = layout.find(QStringLiteral("Notes: No starch"));
    EXPECT_NEAR(notes->rect.top() - layout.find(QStringLiteral("Status"))->rect.bottom(), 4, 1e-9);
    const ReceiptTextBox *thanks = layout.find(QStringLiteral("Thank you!"));
    EXPECT_NEAR(thanks->rect.top() - notes->rect.bottom(), 8, 1e-9);
    // A rule: 4 pt, a 1 pt band, 4 pt.
    const ReceiptRuleBox &first = layout.rules.first();
    // The band is the line's own space; the 4 pt on either side lie outside it. Two texts with a
    // rule between them are thus 4 + 1 + 4 = 9 pt apart.
    EXPECT_EQ(first.band.height(), 1);
    EXPECT_EQ(first.band.width(), column.width());
    EXPECT_NEAR(first.band.top() - layout.find(QStringLiteral("0302 555 010"))->rect.bottom(), 4, 1e-9);
    EXPECT_NEAR(label->rect.top() - first.band.bottom(), 4, 1e-9);
}

TEST_F(ReceiptLayoutTest, OptionalRowsAndAnEmptyItemBlock) {
    Order o = order(0);
    // With no items and a total of 0 the difference is 0 as well, so no tax row may appear, not
    // even one of 0 %.
    o.amount = 0;
    o.date.clear();
    o.customer.edit().name.clear();
    o.customer.edit().phone.clear();
    // Blanks alone count as no notes, because the text is trimmed before it is judged empty.
    o.notes = QStringLiteral("   ");
    o.pickupTimeSlot = QString();
    ReceiptData d = data(o);
    d.branchName.clear();
    d.shopPhone.clear();
    ReceiptLayout layout = layoutOf(d, ReceiptPaper::roll58);
    QStringList texts = layout.texts();
    // Without branch and phone the lines close up: the location follows the name directly, and the
    // first row comes next.
    EXPECT_EQ(texts.mid(0, 3),
              (QStringList{QStringLiteral("Bright Wash"), QStringLiteral("Oxford Street, Osu"), QStringLiteral("Receipt")}));
    EXPECT_EQ(indexOf(texts, QStringLiteral("Date")), -1);
    EXPECT_EQ(indexOf(texts, QStringLiteral("Phone")), -1);
    EXPECT_EQ(indexOf(texts, QStringLiteral("Tax (0%)")), -1);
    // The notes share one line with their heading, so an exact match would miss them. Searching
    // the joined text finds the word in any line.
    EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("Notes")));
    // The customer row stays, with an empty value.
    const qsizetype customer = indexOf(texts, QStringLiteral("Customer"));
    ASSERT_GE(customer, 0);
    // The value keeps its box even when empty, so label and value still come in pairs.
    EXPECT_EQ(texts.at(customer + 1), QString());
    // The date alone when the slot is empty.
    EXPECT_EQ(texts.at(indexOf(texts, QStringLiteral("Pickup")) + 1), QStringLiteral("Mar 28, 2025"));
    // No items: the second and third rules follow each other.
    ASSERT_EQ(layout.rules.size(), 4);
    // 4 pt below the one band and 4 pt above the next make 8, so the empty item block adds no
    // height of its own.
    EXPECT_NEAR(layout.rules[2].band.top() - layout.rules[1].band.bottom(), 8, 1e-9);

    // No pickup date: no pickup row, even with a slot.
    o.pickupDate = QString();
    o.pickupTimeSlot = QStringLiteral("10:00 AM - 12:00 PM");
    EXPECT_EQ(indexOf(layoutOf(data(o), ReceiptPaper::roll58).texts(), QStringLiteral("Pickup")), -1);
    // The date is optional: an unset one and an empty one must both drop the row.
    o.pickupDate.reset();
    EXPECT_EQ(indexOf(layoutOf(data(o), ReceiptPaper::roll58).texts(), QStringLiteral("Pickup")), -1);
}

TEST_F(ReceiptLayoutTest, RollsAreTheirWidthAndTheContentsHeight) {
    for (ReceiptPaper paper : {ReceiptPaper(ReceiptPaper::roll58), ReceiptPaper(ReceiptPaper::roll80)}) {
        SCOPED_TRACE(paper.name().toStdString());
        const ReceiptLayout small = layoutOf(data(order(2)), paper);
        // Thirty items against two, so the layouts differ by 28 items and nothing else of any
        // height.
        const ReceiptLayout tall = layoutOf(data(order(30)), paper);
        EXPECT_NEAR(small.pageSize.width(), paper == ReceiptPaper::roll58 ? 161.5748 : 226.7717, 1e-4);
        EXPECT_EQ(small.column.left(), 6);
        // The side margins are 6 each: on the 80 mm roll the column is 226.7717 - 12 = 214.7717
        // wide.
        EXPECT_NEAR(small.column.width(), small.pageSize.width() - 12, 1e-9);
        EXPECT_EQ(tall.pageCount, 1);
        // The 28 extra items must add more than 15 pt each, 420 in all. This is a lower bound
        // only, since the real height depends on the font.
        EXPECT_GT(tall.pageSize.height(), small.pageSize.height() + 28 * 15);
        for (const ReceiptLayout *l : {&small, &tall}) {
            const ReceiptTextBox &last = l->lines.last();
            // The page ends 12 pt below the last line, the bottom margin of a roll. A fixed page
            // length would cut a long receipt or feed blank paper after a short one.
            EXPECT_NEAR(l->pageSize.height(), last.rect.bottom() + 12, 1e-9);
            EXPECT_EQ(l->lines.first().rect.top(), 8);
            for (const ReceiptTextBox &line : l->lines) {
                EXPECT_GE(line.rect.left(), l->column.left() - 1e-9) << line.text.toStdString();
                EXPECT_LE(line.rect.right(), l->column.right() + 1e-9) << line.text.toStdString();
            }
        }
    }
}

TEST_F(ReceiptLayoutTest, A4BreaksALongOrderOntoASecondPage) {
    const ReceiptLayout layout = layoutOf(data(order(60)), ReceiptPaper::a4);
    EXPECT_NEAR(layout.pageSize.width(), 595.2756, 1e-4);
    EXPECT_NEAR(layout.pageSize.height(), 841.8898, 1e-4);
    // The column stops at 320 although the margins leave 595.28 - 112 = 483.28, so label and value
    // stay near each other. The height is taken from the layout itself and is not checked here.
    EXPECT_EQ(layout.column, QRectF(56, 56, 320, layout.column.height()));
    // About 25 pt per item: 60 items fill more than two pages.
    ASSERT_EQ(layout.pageCount, 3);
    // Every line inside the text area of its page; each later page starts at the top.
    for (const ReceiptTextBox &line : layout.lines) {
        EXPECT_GE(line.rect.top(), 56);
        EXPECT_LE(line.rect.bottom(), 841.8898 - 56 + 1e-9) << line.text.toStdString();
        EXPECT_LE(line.rect.right(), 56 + 320 + 1e-9);
    }
    EXPECT_EQ(layout.texts(0).first(), QStringLiteral("Bright Wash"));
    EXPECT_EQ(layout.texts(2).last(), QStringLiteral("Keep this receipt to collect your items."));
    // The pages together hold as many lines as the layout: none is lost or repeated at a break.
    EXPECT_EQ(layout.texts(0).size() + layout.texts(1).size() + layout.texts(2).size(), layout.lines.size());
    for (qsizetype i = 1; i < layout.lines.size(); ++i) {
        if (layout.lines[i].page == layout.lines[i - 1].page) continue;
        // The lines are in reading order, so the page number may only stay or rise by one.
        EXPECT_EQ(layout.lines[i].page, layout.lines[i - 1].page + 1);
        EXPECT_EQ(layout.lines[i].rect.top(), 56);
        // The page was full: the block that moved did not fit below the one before.
        EXPECT_GT(layout.lines[i - 1].rect.bottom() + 2 * layout.lines[i].rect.height(), 841.8898 - 56 - 25);
    }
    // An item's name, price and services line never part.
    for (qsizetype i = 0; i + 2 < layout.lines.size(); ++i) {
        if (!layout.lines[i].text.startsWith(QStringLiteral("Trousers"))) continue;
        EXPECT_EQ(layout.lines[i].page, layout.lines[i + 1].page);
        EXPECT_EQ(layout.lines[i].page, layout.lines[i + 2].page) << layout.lines[i].text.toStdString();
    }
}

TEST_F(ReceiptLayoutTest, LongNamesWrapInsideTheColumn) {
    // The narrowest paper is used, where these names cannot fit on one line.
    Order o = order();
    o.customer.edit().name = QStringLiteral("Nana Akosua Serwaa Boatemaa Owusu-Ansah");
    o.items[0].name = QStringLiteral("Traditional kente cloth with gold embroidery");
    const ReceiptData d = data(o, QStringLiteral("Bright Wash Premium Laundry and Dry Cleaning Services"));
    const ReceiptLayout layout = layoutOf(d, ReceiptPaper::roll58);
    const QRectF column = layout.column;

    // These point into layout.lines, so the layout has to stay alive and unchanged while they are
    // used.
    QList<const ReceiptTextBox *> heading, customer;
    for (const ReceiptTextBox &line : layout.lines) {
        EXPECT_GE(line.rect.left(), column.left() - 1e-9) << line.text.toStdString();
        EXPECT_LE(line.rect.right(), column.right() + 1e-9) << line.text.toStdString();
        if (line.style == ReceiptTextStyle::heading) heading << &line;
    }
    ASSERT_GE(heading.size(), 2);
    QStringList headingText;
    for (const ReceiptTextBox *line : heading) {
        headingText << line->text;
        EXPECT_NEAR(line->rect.center().x(), column.center().x(), 0.01);
    }
    // Wrapping happens at the blanks: joined with single blanks, the lines give the name back with
    // nothing cut.
    EXPECT_EQ(headingText.join(QLatin1Char(' ')), d.shopName);

    // The customer's name wraps right-aligned beside its label.
    const QStringList texts = layout.texts();
    const qsizetype label = texts.indexOf(QStringLiteral("Customer"));
    const qsizetype phone = texts.indexOf(QStringLiteral("Phone"));
    // At least two lines must lie between the two labels, otherwise the name did not wrap and the
    // checks below would prove nothing.
    ASSERT_GT(phone, label + 2);
    const QStringList nameLines = texts.mid(label + 1, phone - label - 1);
    EXPECT_EQ(nameLines.join(QLatin1Char(' ')), o.customer->name);
    // texts() and layout.lines run in step, so an index found in the one serves for the other.
    for (qsizetype i = label + 1; i < phone; ++i) EXPECT_NEAR(layout.lines[i].rect.right(), column.right(), 1e-9);
    // The first line of the name is level with its label; the further lines go below it.
    EXPECT_EQ(layout.lines[label].rect.top(), layout.lines[label + 1].rect.top());

    // A long item name wraps; its price stays on the first line at the right edge.
    qsizetype item = 0;
    while (item < texts.size() && !texts[item].startsWith(QStringLiteral("Traditional"))) ++item;
    // Both items cost 50, so the text alone would match two boxes. The same top as the name's
    // first line picks the right one.
    const ReceiptTextBox *price = nullptr;
    for (const ReceiptTextBox &line : layout.lines)
        if (line.text == QStringLiteral("GH\u20B5 50.00") && line.rect.top() == layout.lines[item].rect.top())
            price = &line;
    ASSERT_LT(item, texts.size());
    // The box holds only the start of the name, which shows that it wrapped.
    EXPECT_NE(texts[item], o.items[0].name);
    ASSERT_NE(price, nullptr);
    EXPECT_NEAR(price->rect.right(), column.right(), 1e-9);
}
