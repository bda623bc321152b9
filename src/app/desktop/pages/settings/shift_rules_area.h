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

    // "HH:MM" read as a time of day; an unreadable text gives `fallback`.
    static QTime parse(const QString &text, QTime fallback);
    // The 24-hour "HH:MM" of a time.
    static QString format(QTime time);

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
