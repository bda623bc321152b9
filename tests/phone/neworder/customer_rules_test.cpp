// The rules behind the customer screens and the item step, as tables.

#include "features/customers/data/customer_search.h"
#include "features/customers/views/customer_edit_sheet.h"
#include "features/customers/views/customer_profile_view.h"
#include "features/orders/data/new_order_draft.h"
#include "features/orders/views/new_order_item_selection.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

// Only these three fields are set. The others keep the defaults of Customer, and the filter cases
// rely on that for customers without a balance, a tier or a last order.
Customer person(const QString &id, const QString &name, const QString &phone) {
    Customer c;
    c.id = id;
    c.name = name;
    c.phone = phone;
    return c;
}

// A walk-in has no identifier, so its phone stands in for it and the expected lists can still name
// it.
QStringList ids(const QList<Customer> &list) {
    QStringList out;
    for (const Customer &c : list) out << (c.id.isEmpty() ? c.phone : c.id);
    return out;
}

} // namespace

// Server matches come first, then local customers that match the trimmed query in any letter case.
// A local one is left out when its identifier, or its phone if it has none, is already listed.
TEST(CustomerStepResults, ServerMatchesFirstThenLocalOnesEachOnce) {
    Customer server = person(QStringLiteral("CUS-1"), QStringLiteral("Sam Amankwah"), QStringLiteral("0241"));
    Customer localCopy = server;
    localCopy.name = QStringLiteral("Sam (old)");
    // For "am", CUS-2 matches through "AMA". The old copy of CUS-1 is dropped because the server's
    // is already there, "Amy again" because 0555 is taken, and Kofi because nothing in his record
    // matches.
    const QList<Customer> local{person(QStringLiteral("CUS-2"), QStringLiteral("AMA Boateng"), QStringLiteral("0242")), localCopy,
                                person(QString(), QStringLiteral("Walk-in Amy"), QStringLiteral("0555")),
                                person(QString(), QStringLiteral("Amy again"), QStringLiteral("0555")),
                                person(QStringLiteral("CUS-3"), QStringLiteral("Kofi"), QStringLiteral("0200"))};
    const QList<Customer> results = customerStepResults({server}, local, QStringLiteral("  am "));
    EXPECT_EQ(ids(results), (QStringList{QStringLiteral("CUS-1"), QStringLiteral("CUS-2"), QStringLiteral("0555")}));
    EXPECT_EQ(results[0].name, QStringLiteral("Sam Amankwah")) << "the server's copy wins";
    EXPECT_EQ(results[2].name, QStringLiteral("Walk-in Amy")) << "the first of two walk-ins with one phone";
    // The length is measured after trimming, and a query that is too short gives an empty list
    // even though a server match was handed in. Two characters, as in "am", are enough.
    EXPECT_TRUE(customerStepResults({server}, local, QStringLiteral(" a ")).isEmpty()) << "one character after trimming";
    EXPECT_EQ(ids(customerStepResults({}, local, QStringLiteral("020"))), QStringList{QStringLiteral("CUS-3")}) << "by phone";
}

TEST(CustomersFilter, SearchAndPills) {
    // Each customer isolates one condition. C1 owes the smallest amount and has no tier or date;
    // C2 has a zero balance, a tier and a date that is set but empty; C3 has none of them. C2
    // passes as recent and as VIP because the fields are set, whatever their text.
    Customer owes = person(QStringLiteral("C1"), QStringLiteral("AKOSUA Mensah"), QStringLiteral("+233 24-111"));
    owes.outstandingBalance = 0.01;
    Customer paid = person(QStringLiteral("C2"), QStringLiteral("Kojo"), QStringLiteral("0244111"));
    paid.outstandingBalance = 0;
    paid.tier = QStringLiteral("Regular");
    paid.lastOrderDate = QString();
    Customer plain = person(QStringLiteral("C3"), QStringLiteral("Yaw"), QStringLiteral("0200"));
    const QList<Customer> all{owes, paid, plain};
    struct Case {
        CustomerFilter filter;
        const char *search;
        QStringList expected;
    };
    // Phones are compared by their digits. C1's become 23324111, which contains 24111, while C2's
    // 0244111 does not. Spaces in the query are ignored too, so "2411 1" finds C1. The pill and
    // the search must both agree: "yaw" finds C3, who is not VIP, so that list is empty.
    const Case cases[] = {
        {CustomerFilter::all, "", {"C1", "C2", "C3"}},
        {CustomerFilter::all, "111", {"C1", "C2"}},
        {CustomerFilter::all, "24111", {"C1"}}, // a run of the digits, across the hyphen
        {CustomerFilter::all, "2411 1", {"C1"}},
        {CustomerFilter::all, "244111", {"C2"}},
        {CustomerFilter::all, "  akosua  ", {"C1"}},
        {CustomerFilter::all, "+233", {"C1"}},
        {CustomerFilter::outstanding, "", {"C1"}},
        {CustomerFilter::recent, "", {"C2"}},
        {CustomerFilter::vip, "", {"C2"}},
        {CustomerFilter::vip, "yaw", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ids(filterCustomers(all, c.filter, QString::fromLatin1(c.search))), c.expected)
            << customerFilterLabel(c.filter).toStdString() << " / " << c.search;
    }
}

// What was typed into the search fills either the name or the phone of a new customer, never both.
// Outer spaces are removed, spacing inside a phone is kept, and a single letter makes the whole
// text a name.
TEST(QuickCustomerSheetRules, TheQuerySplitAndThePhoneRule) {
    struct Split {
        const char *query;
        const char *name;
        const char *phone;
    };
    const Split splits[] = {
        {"0244123456", "", "0244123456"},
        {"  +233 24-412 3456  ", "", "+233 24-412 3456"},
        {" Ama Mensah ", "Ama Mensah", ""},
        {"0244abc", "0244abc", ""},
        {"", "", ""},
    };
    for (const Split &s : splits) {
        const QuickCustomerStart start = splitQuickCustomerQuery(QString::fromLatin1(s.query));
        EXPECT_EQ(start.name, QString::fromLatin1(s.name)) << s.query;
        EXPECT_EQ(start.phone, QString::fromLatin1(s.phone)) << s.query;
    }
    struct Phone {
        const char *phone;
        bool valid;
    };
    // An empty phone is allowed because the field is optional. Six digits are too few with or
    // without a plus, seven after a plus are enough, and 21 are too many. Spaces and hyphens are
    // accepted, a letter is not.
    const Phone phones[] = {{"", true},          {"+123456", false},  {"+1234567", true}, {"024 123-4567", true},
                            {"0241234a67", false}, {"123456", false}, {"123456789012345678901", false}};
    for (const Phone &p : phones) EXPECT_EQ(validOptionalPhone(QString::fromLatin1(p.phone)), p.valid) << p.phone;
}

TEST(ItemPrice, UsualNotationOnly) {
    struct Case {
        const char *typed;
        std::optional<double> price;
    };
    // Zero and negative amounts give no price, and neither do "inf" and "nan", which number
    // parsers often accept. "1,000" is refused outright, so it can never be taken for 1 or 1000.
    const Case cases[] = {{" 12 ", 12.0}, {"45", 45.0},  {"10.01", 10.01},      {"0", std::nullopt},
                          {"-3", std::nullopt}, {"abc", std::nullopt}, {"1,000", std::nullopt}, {"inf", std::nullopt},
                          {"nan", std::nullopt}, {"", std::nullopt}};
    for (const Case &c : cases) EXPECT_EQ(parseItemPrice(QString::fromLatin1(c.typed)), c.price) << c.typed;
}

TEST(ProfileRules, HistoryByIdOrPhoneInReverseAndTheStartingTier) {
    const Customer ama = person(QStringLiteral("CUS-A"), QStringLiteral("Ama"), QStringLiteral("0244"));
    // The customer on every order is named "x", so a match can only come from the identifier or
    // the phone.
    auto order = [](const QString &id, const QString &customerId, const QString &phone) {
        Order o;
        o.id = id;
        o.customer = person(customerId, QStringLiteral("x"), phone);
        return o;
    };
    // TR-1 matches by identifier, TR-2 by phone, TR-3 by neither, and TR-4 has nothing to match
    // with. The result is the reverse of this order: TR-2, then TR-1.
    const QList<Order> orders{order(QStringLiteral("TR-1"), QStringLiteral("CUS-A"), QString()),
                              order(QStringLiteral("TR-2"), QString(), QStringLiteral("0244")),
                              order(QStringLiteral("TR-3"), QStringLiteral("CUS-B"), QStringLiteral("0999")),
                              order(QStringLiteral("TR-4"), QString(), QString())};
    QStringList got;
    for (const Order &o : CustomerProfileView::orderHistory(ama, orders)) got << o.id;
    EXPECT_EQ(got, (QStringList{QStringLiteral("TR-2"), QStringLiteral("TR-1")}));
    // Compared plainly, this customer's empty fields would equal the empty ones of TR-1, TR-2 and
    // TR-4, and strangers' orders would appear in the profile.
    EXPECT_TRUE(CustomerProfileView::orderHistory(person(QString(), QStringLiteral("Unknown"), QString()), orders).isEmpty())
        << "empty identifiers and phones never match";

    // A known tier is matched in any letter case and returned in its standard spelling. A missing
    // or unknown one becomes "Regular".
    EXPECT_EQ(startingTier(std::nullopt), QStringLiteral("Regular"));
    EXPECT_EQ(startingTier(QStringLiteral("gOLD")), QStringLiteral("Gold"));
    EXPECT_EQ(startingTier(QStringLiteral("Bronze")), QStringLiteral("Regular"));
}
