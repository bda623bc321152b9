#pragma once

#include <QDateEdit>

class QCalendarWidget;
class QFrame;

namespace corvela::desk {

// A date box ("14 Dec 2026") with a calendar flyout, opened by the glyph at its end or F4.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(const QDate &date = QDate::currentDate(), QWidget *parent = nullptr);

    // Shows the flyout under the box, on the current date, within the box's range.
    void openCalendar();
    QCalendarWidget *calendar() const { return calendar_; }
    // The flyout window (hidden while closed).
    QFrame *flyout() const { return flyout_; }

    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    StepEnabled stepEnabled() const override;

private:
    QFrame *flyout_ = nullptr;
    QCalendarWidget *calendar_ = nullptr;
};

} // namespace corvela::desk
