/*
 * Builds fixed sample staff and shift records in memory, without reading or storing anything.
 * demoSeedStaff() turns a table of plain literals into members, then gives the first one a shift
 * note and four shifts made by seedLog(). demoSeedUnassignedAttendance() uses the same helper for
 * three shifts that stand on their own. Each call builds new lists, so a caller may change its
 * result freely.
 */
#include "features/staff/data/demo_seed_staff.h"

namespace corvela {

namespace {

// Fills only the display fields of a shift. The others, such as its id and member, keep the
// model's defaults, and overtime is the same text for each sample.
AttendanceLog seedLog(const QString &dateLabel, const QString &shiftType, AttendanceStatus status,
                      const QString &checkIn, const std::optional<QString> &checkOut, const QString &totalHours) {
    AttendanceLog log;
    log.dateLabel = dateLabel;
    log.shiftType = shiftType;
    log.status = status;
    log.checkIn = checkIn;
    log.checkOut = checkOut;
    log.totalHours = totalHours;
    log.overtime = QStringLiteral("0.0 hrs");
    return log;
}

// One row of the table below, filled by position. Most fields are plain text pointers, so two
// swapped columns would still compile and only show up as wrong data; keep the order of the fields
// and of the rows' values the same.
struct SeedMember {
    const char *id;
    const char *name;
    StaffStatus status;
    const char *email;
    const char *phone;
    const char *location;
    const char *joined;
    double rating;
    std::int64_t reliability;
    const char *reliabilityLabel;
    const char *reliabilityNote;
    const char *metric1Label;
    const char *metric1Value;
    const char *metric2Label;
    const char *metric2Value;
};

} // namespace

QList<StaffMember> demoSeedStaff() {
    // The order of the rows matters: the first becomes the manager and receives the shifts further
    // down. These values are reference data for a comparison, so keep them letter for letter,
    // spelling and number format included.
    const QList<SeedMember> seeds{
        {"ST-001", "Akosua Mensah", StaffStatus::onShift, "akosua.mensah@demo-laundry.com", "+233 26 300 0001",
         "Osu Central", "January 12, 2022", 4.8, 97, "Excellent", "Never missed a shift this quarter",
         "Orders handled", "412", "Customer rating", "4.9"},
        {"ST-002", "Kwabena Osei", StaffStatus::active, "kwabena.osei@demo-laundry.com", "+233 26 300 0002",
         "Osu Central", "March 08, 2022", 4.5, 92, "Very good", "Two late arrivals this quarter",
         "Orders handled", "298", "Customer rating", "4.6"},
        {"ST-003", "Efua Addo", StaffStatus::onShift, "efua.addo@demo-laundry.com", "+233 26 300 0003",
         "East Legon", "May 21, 2022", 4.6, 94, "Very good", "Covers weekend shifts",
         "Orders handled", "263", "Customer rating", "4.7"},
        {"ST-004", "Yaw Ntim", StaffStatus::offShift, "yaw.ntim@demo-laundry.com", "+233 26 300 0004",
         "East Legon", "August 14, 2022", 4.1, 85, "Good", "Occasional early departures",
         "Orders handled", "187", "Customer rating", "4.2"},
        {"ST-005", "Adjoa Kyei", StaffStatus::active, "adjoa.kyei@demo-laundry.com", "+233 26 300 0005",
         "Tema Community 1", "October 03, 2022", 4.4, 90, "Very good", "Reliable on morning shifts",
         "Orders handled", "221", "Customer rating", "4.5"},
        {"ST-006", "Kojo Acheampong", StaffStatus::offShift, "kojo.acheampong@demo-laundry.com", "+233 26 300 0006",
         "Tema Community 1", "January 30, 2023", 3.9, 81, "Good", "Improving punctuality",
         "Orders handled", "142", "Customer rating", "4.0"},
        {"ST-007", "Afia Sarpong", StaffStatus::active, "afia.sarpong@demo-laundry.com", "+233 26 300 0007",
         "Takoradi Market Circle", "June 27, 2023", 4.3, 88, "Good", "Steady attendance",
         "Orders handled", "118", "Customer rating", "4.4"},
        {"ST-008", "Kwame Tetteh", StaffStatus::onShift, "kwame.tetteh@demo-laundry.com", "+233 26 300 0008",
         "Osu Central", "November 09, 2023", 4.0, 86, "Good", "New this year",
         "Orders handled", "64", "Customer rating", "4.1"},
    };

    QList<StaffMember> staff;
    for (const SeedMember &seed : seeds) {
        StaffMember m;
        // fromLatin1 reads one character per byte, which suits the plain ASCII text of the table.
        // An accented letter in a source file saved as UTF-8 would come out as two wrong
        // characters.
        m.id = QString::fromLatin1(seed.id);
        m.name = QString::fromLatin1(seed.name);
        // The list is empty only in the first pass, so ST-001 becomes the manager and the rows
        // after it become sales staff.
        m.role = staff.isEmpty() ? StaffRole::manager : StaffRole::sales;
        m.status = seed.status;
        m.email = QString::fromLatin1(seed.email);
        m.phone = QString::fromLatin1(seed.phone);
        m.workLocation = QString::fromLatin1(seed.location);
        // The branch id is the same for the whole sample, although the work locations differ from
        // row to row.
        m.branchPublicId = QStringLiteral("BR-MAIN");
        m.joinedDate = QString::fromLatin1(seed.joined);
        m.performanceRating = seed.rating;
        m.shiftReliability = seed.reliability;
        m.reliabilityLabel = QString::fromLatin1(seed.reliabilityLabel);
        m.reliabilityNote = QString::fromLatin1(seed.reliabilityNote);
        m.metric1Label = QString::fromLatin1(seed.metric1Label);
        m.metric1Value = QString::fromLatin1(seed.metric1Value);
        m.metric2Label = QString::fromLatin1(seed.metric2Label);
        m.metric2Value = QString::fromLatin1(seed.metric2Value);
        m.deactivated = false;
        staff.append(std::move(m));
    }

    // Refers to the element inside the list, so the changes below land in the returned value.
    // first() needs a list that is not empty, which the fixed table guarantees.
    StaffMember &manager = staff.first();
    manager.shiftNote = QStringLiteral("Opens the shop on weekdays");
    // Newest first. The open shift has no check-out and shows "--" for its hours. The hours are
    // literal text and are not computed: 07:55 AM to 04:00 PM is 8 hours 5 minutes, written as
    // 8.1, and 08:40 AM to 04:30 PM is 7 hours 50 minutes, written as 7.8.
    manager.attendance = {
        seedLog(QStringLiteral("Mon, 10 Mar"), QStringLiteral("Morning Shift"), AttendanceStatus::active,
                QStringLiteral("07:58 AM"), std::nullopt, QStringLiteral("--")),
        seedLog(QStringLiteral("Sat, 08 Mar"), QStringLiteral("Morning Shift"), AttendanceStatus::completed,
                QStringLiteral("08:02 AM"), QStringLiteral("04:05 PM"), QStringLiteral("8.0 hrs")),
        seedLog(QStringLiteral("Fri, 07 Mar"), QStringLiteral("Morning Shift"), AttendanceStatus::completed,
                QStringLiteral("07:55 AM"), QStringLiteral("04:00 PM"), QStringLiteral("8.1 hrs")),
        seedLog(QStringLiteral("Thu, 06 Mar"), QStringLiteral("Morning Shift"), AttendanceStatus::late,
                QStringLiteral("08:40 AM"), QStringLiteral("04:30 PM"), QStringLiteral("7.8 hrs")),
    };
    return staff;
}

// These shifts also run from the newest to the oldest. seedLog() sets no member on them, and here
// no list of a member holds them either.
QList<AttendanceLog> demoSeedUnassignedAttendance() {
    return {
        seedLog(QStringLiteral("Wed, 05 Mar"), QStringLiteral("Morning Shift"), AttendanceStatus::completed,
                QStringLiteral("08:00 AM"), QStringLiteral("04:00 PM"), QStringLiteral("8.0 hrs")),
        seedLog(QStringLiteral("Tue, 04 Mar"), QStringLiteral("Evening Shift"), AttendanceStatus::completed,
                QStringLiteral("12:00 PM"), QStringLiteral("08:00 PM"), QStringLiteral("8.0 hrs")),
        seedLog(QStringLiteral("Mon, 03 Mar"), QStringLiteral("Morning Shift"), AttendanceStatus::completed,
                QStringLiteral("07:30 AM"), QStringLiteral("03:30 PM"), QStringLiteral("8.0 hrs")),
    };
}

} // namespace corvela
