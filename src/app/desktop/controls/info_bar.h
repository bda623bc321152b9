#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace corvela::desk {

enum class InfoBarSeverity { Info, Warning, Error, Success };

// An information bar: severity icon, bold title, message and a small close button, on
// the severity's background with a 1 px outline and corners of 4.
class InfoBar : public QWidget {
    Q_OBJECT
public:
    InfoBar(InfoBarSeverity severity, const QString &title, const QString &message, QWidget *parent = nullptr);

    void set(InfoBarSeverity severity, const QString &title, const QString &message);
    InfoBarSeverity severity() const { return severity_; }
    QString title() const;
    QString message() const;
    QToolButton *closeButton() const { return close_; }
    void setClosable(bool closable);

    static QColor iconColor(InfoBarSeverity severity, const QColor &accentDark);
    static QColor background(InfoBarSeverity severity);

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    InfoBarSeverity severity_;
    QLabel *icon_;
    QLabel *title_;
    QLabel *message_;
    QToolButton *close_;
};

} // namespace corvela::desk
