#pragma once

// A small shop's history on the fake server for pictures of the analytics screens: orders
// delivered over four months in every service, one still in the wash, three customers,
// and two staff of whom one is on shift by the attendance.
//
// Months back from `today`:   0                        1          2          3
//   Ama Mensah                75 (wash 60, iron 15)    90 (care)
//   Kofi Boateng              120 (dry clean)                                25 (iron)
//   Esi Owusu                 50 in the wash                      40 (wash)
// So this month: 195 delivered of 3 orders, Washing 1, Delivered 2; all time: 350
// delivered of 6; wash 100, dry clean 120, ironing 40, special care 90; Ama 165, Kofi
// 145, Esi 40; team 1 of 2 on shift, rating 4.3, reliability 89.

#include "fake_shop_server.h"

#include "features/orders/models/order.h"
#include "features/staff/models/attendance_log.h"
#include "features/staff/models/staff_member.h"

#include <QDate>
#include <QLocale>

namespace corvela::test {

inline void seedShopHistory(FakeShop &shop, const QDate &today) {
    struct Sale {
        const char *id;
        const char *customerId;
        const char *name;
        const char *phone;
        int monthsBack;
        OrderStatus status;
        QList<QPair<ServiceType, double>> lines;
    };
    const Sale sales[] = {
        {"TR-HIST0001", "CUS-HIST0001", "Ama Mensah", "0244000111", 0, OrderStatus::Delivered,
         {{ServiceType::washAndFold, 60}, {ServiceType::ironing, 15}}},
        {"TR-HIST0002", "CUS-HIST0002", "Kofi Boateng", "0209000111", 0, OrderStatus::Delivered,
         {{ServiceType::dryClean, 120}}},
        {"TR-HIST0003", "CUS-HIST0003", "Esi Owusu", "0201234567", 0, OrderStatus::Washing,
         {{ServiceType::washAndFold, 50}}},
        {"TR-HIST0004", "CUS-HIST0001", "Ama Mensah", "0244000111", 1, OrderStatus::Delivered,
         {{ServiceType::specialCare, 90}}},
        {"TR-HIST0005", "CUS-HIST0003", "Esi Owusu", "0201234567", 2, OrderStatus::Delivered,
         {{ServiceType::washAndFold, 40}}},
        {"TR-HIST0006", "CUS-HIST0002", "Kofi Boateng", "0209000111", 3, OrderStatus::Delivered,
         {{ServiceType::ironing, 25}}},
    };
    for (const Sale &s : sales) {
        Order o;
        o.id = QString::fromLatin1(s.id);
        Customer c;
        c.id = QString::fromLatin1(s.customerId);
        c.name = QString::fromLatin1(s.name);
        c.phone = QString::fromLatin1(s.phone);
        o.customer = c;
        // The first of the month, so every month back is a whole month before this one.
        const QDate day = QDate(today.year(), today.month(), 1).addMonths(-s.monthsBack);
        o.date = QLocale::c().toString(day, QStringLiteral("MMM yyyy")) + QStringLiteral(", 10:30am");
        setOrderStatus(o, s.status);
        for (const auto &[service, price] : s.lines) {
            OrderItem item;
            item.name = serviceTypeLabel(service);
            item.service = service;
            item.price = price;
            item.quantityLabel = QStringLiteral("1 bag");
            o.items << item;
            o.amount += price;
        }
        // Newest first, as the server lists them.
        shop.orders.push_back(o.toJson());
    }
    const struct {
        const char *id;
        const char *name;
        StaffStatus status;
        double rating;
        int reliability;
        bool shiftOpen;
    } team[] = {{"ST-HIST0001", "Akosua Mensah", StaffStatus::onShift, 4.6, 92, true},
                {"ST-HIST0002", "Yaw Darko", StaffStatus::offShift, 4.0, 85, false}};
    for (const auto &t : team) {
        StaffMember m;
        m.id = QString::fromLatin1(t.id);
        m.name = QString::fromLatin1(t.name);
        m.role = StaffRole::sales;
        m.status = t.status;
        m.performanceRating = t.rating;
        m.shiftReliability = t.reliability;
        shop.staff.push_back(m.toJson());
        AttendanceLog shift;
        shift.id = QStringLiteral("AT-") + m.id;
        shift.staffId = m.id;
        shift.staffName = m.name;
        shift.clockInAt = QDateTime(today, QTime(8, 0)).toUTC();
        shift.checkIn = QStringLiteral("8:00 AM");
        if (!t.shiftOpen) {
            shift.clockOutAt = QDateTime(today, QTime(9, 0)).toUTC();
            shift.status = AttendanceStatus::completed;
        }
        shop.attendance.push_back(shift.toJson());
    }
}

// The short upper-case name of the month `back` months before `today`: "OCT".
inline QString monthLabel(const QDate &today, int back) {
    return QLocale::c().toString(today.addMonths(-back), QStringLiteral("MMM")).toUpper();
}

} // namespace corvela::test
