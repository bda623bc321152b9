#pragma once

#include <QWidget>

class QLabel;

namespace corvela {

// A tappable settings row: icon, title, optional grey subtitle, optional value at the
// end and a chevron. A tap (or Space/Return) emits `clicked` while the row is enabled.
class SettingsLinkRow : public QWidget {
    Q_OBJECT
public:
    SettingsLinkRow(char16_t icon, const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr,
                    bool chevron = true);

    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString &text);
    QString value() const;
    void setValue(const QString &text);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *title_;
    QLabel *subtitle_;
    QLabel *value_;
};

} // namespace corvela
