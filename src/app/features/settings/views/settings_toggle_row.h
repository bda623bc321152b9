#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace corvela {

class PhoneSwitch;

// A switch row: icon, title, grey subtitle, switch. A tap on the row or the switch asks
// for the opposite value; the row shows what the screen passes back with setValue.
class SettingsToggleRow : public QWidget {
    Q_OBJECT
public:
    SettingsToggleRow(char16_t icon, const QString &title, const QString &subtitle, bool value,
                      std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    PhoneSwitch *toggle() const { return switch_; }
    QString title() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ask();

    bool value_;
    std::function<void(bool)> onChanged_;
    QLabel *title_;
    PhoneSwitch *switch_;
};

} // namespace corvela
