#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QTime>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimeEdit;

namespace corvela::desk {

class AutoSuggestBox;
class ToggleSwitch;

// The attendance rules: shift hours, the shop's time zone and the early-leave reason.
class ShiftRulesArea : public QWidget {
    Q_OBJECT
public:
    explicit ShiftRulesArea(QWidget *parent = nullptr);

    QCoro::Task<void> save();

private:
    void setSaving(bool saving);

    QTimeEdit *start_;
    QTimeEdit *end_;
    AutoSuggestBox *zoneBox_;
    QLabel *zoneHelp_;
    QString zone_;
    ToggleSwitch *reason_;
    QPushButton *save_;
    bool saving_ = false;
};

} // namespace corvela::desk
