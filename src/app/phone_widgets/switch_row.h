#pragma once

#include <QWidget>

class QLabel;

namespace corvela {

class PhoneSwitch;

// A settings line: title, optional grey subtitle and a switch at the right. A tap
// anywhere on the row flips the switch.
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    SwitchRow(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);
    PhoneSwitch *toggle() const { return switch_; }
    bool isOn() const;
    void setOn(bool on);

signals:
    void toggled(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PhoneSwitch *switch_;
};

} // namespace corvela
