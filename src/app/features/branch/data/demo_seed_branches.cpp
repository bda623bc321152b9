/*
 * Builds a fixed list of five sample branches, BR-001 to BR-005, through one positional helper.
 * Each call makes a new list, so a caller may change its result without affecting later calls.
 * Nothing here stores or sends a branch. Branch equality compares every field, so editing a single
 * literal changes which branches equal a sample.
 */
#include "features/branch/data/demo_seed_branches.h"

namespace corvela {

namespace {

// Neighbouring arguments share types, so a swapped pair still compiles; the order has to be
// checked by eye. The tail 120, 34, 8, 1850.0, 78 of BR-001 means capacity 120, 34 open orders, 8
// staff, revenue 1850.0 and utilization 78.
Branch seedBranch(const QString &id, const QString &name, const QString &address, const QString &phone,
                  const QString &manager, BranchStatus status, const QString &hours, const QString &joined,
                  std::int64_t capacity, std::int64_t openOrders, std::int64_t staffCount, double revenueToday,
                  std::int64_t utilization) {
    Branch b;
    b.id = id;
    b.name = name;
    b.address = address;
    b.phone = phone;
    b.manager = manager;
    b.status = status;
    b.operatingHours = hours;
    b.joinedDate = joined;
    b.capacity = capacity;
    b.openOrders = openOrders;
    b.staffCount = staffCount;
    b.revenueToday = revenueToday;
    // The field is optional, and assigning a plain number makes it present: BR-004 has a
    // utilization of 0, which does not equal a branch without one.
    b.utilization = utilization;
    return b;
}

} // namespace

QList<Branch> demoSeedBranches() {
    return {
        seedBranch(QStringLiteral("BR-001"), QStringLiteral("Osu Central"), QStringLiteral("14 Oxford Street, Osu, Accra"),
                   QStringLiteral("+233 24 410 2201"), QStringLiteral("Akosua Mensah"), BranchStatus::active,
                   QStringLiteral("07:00 \u2013 20:00"), QStringLiteral("January 12, 2022"), 120, 34, 8, 1850.0, 78),
        seedBranch(QStringLiteral("BR-002"), QStringLiteral("East Legon"), QStringLiteral("3 Lagos Avenue, East Legon, Accra"),
                   QStringLiteral("+233 24 410 2202"), QStringLiteral("Kwame Boateng"), BranchStatus::active,
                   QStringLiteral("07:30 \u2013 19:30"), QStringLiteral("April 05, 2022"), 90, 21, 6, 1240.5, 64),
        seedBranch(QStringLiteral("BR-003"), QStringLiteral("Tema Community 1"), QStringLiteral("22 Harbour Road, Tema"),
                   QStringLiteral("+233 24 410 2203"), QStringLiteral("Efua Owusu"), BranchStatus::active,
                   QStringLiteral("08:00 \u2013 18:00"), QStringLiteral("September 19, 2022"), 80, 17, 5, 960.0, 55),
        seedBranch(QStringLiteral("BR-004"), QStringLiteral("Kumasi Adum"), QStringLiteral("8 Prempeh II Street, Adum, Kumasi"),
                   QStringLiteral("+233 24 410 2204"), QStringLiteral("Yaw Asante"), BranchStatus::pending,
                   QStringLiteral("08:00 \u2013 18:00"), QStringLiteral("February 03, 2024"), 100, 0, 0, 0.0, 0),
        seedBranch(QStringLiteral("BR-005"), QStringLiteral("Takoradi Market Circle"),
                   QStringLiteral("5 Market Circle, Takoradi"), QStringLiteral("+233 24 410 2205"),
                   QStringLiteral("Abena Quaye"), BranchStatus::active, QStringLiteral("07:00 \u2013 19:00"),
                   QStringLiteral("June 27, 2023"), 70, 12, 4, 715.25, 47),
    };
}

} // namespace corvela
