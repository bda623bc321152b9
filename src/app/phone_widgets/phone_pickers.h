#pragma once

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QDate>
#include <QTime>

#include <optional>

class QWidget;

namespace corvela {

class BottomSheet;

// Date and time pickers in a bottom sheet; nothing when dismissed or cancelled.
class PhonePickers {
public:
    static QCoro::Task<std::optional<QDate>> pickDate(QWidget *place, QDate initial, QDate first, QDate last);
    static QCoro::Task<std::optional<QTime>> pickTime(QWidget *place, QTime initial);

    // The sheets themselves, for a caller that answers them (tests).
    static BottomSheet *dateSheet(QWidget *place, QDate initial, QDate first, QDate last);
    static BottomSheet *timeSheet(QWidget *place, QTime initial);
};

} // namespace corvela
