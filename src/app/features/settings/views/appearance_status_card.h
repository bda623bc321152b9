#pragma once

#include <QDateTime>
#include <QFrame>

class QLabel;

namespace corvela {

class IconButton;

// The state of the shared colour refresh for this session, with its refresh button.
class AppearanceStatusCard : public QFrame {
    Q_OBJECT
public:
    explicit AppearanceStatusCard(QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    IconButton *refreshButton() const { return refresh_; }
    // "Last checked: " and the local time with milliseconds (and microseconds when
    // there are any).
    static QString lastChecked(const QDateTime &when);

private:
    void follow();

    QLabel *title_;
    QLabel *subtitle_;
    IconButton *refresh_;
};

} // namespace corvela
