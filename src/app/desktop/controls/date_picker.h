#pragma once

#include <QDateEdit>

namespace corvela::desk {

// A date box ("14 Dec 2026") with a calendar flyout.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(const QDate &date = QDate::currentDate(), QWidget *parent = nullptr);
};

} // namespace corvela::desk
