#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace corvela {

class ApiError;

// A floating message at the bottom of the phone root, with an optional action. It
// closes after its duration, or never when told so (it then stays until its action or
// the next snack bar). A new snack bar replaces the one shown.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString label;
        std::function<void()> run;
    };
    // Duration: the default when not given; nothing (std::nullopt inside) never closes.
    static SnackBar *show(QWidget *place, const QString &message, std::optional<Action> action = std::nullopt,
                          std::optional<std::optional<std::chrono::milliseconds>> duration = std::nullopt);
    // The snack bar over the root that holds place, if one is shown.
    static SnackBar *current(QWidget *place);
    // A bar along the bottom of a screen (the tab bar, a screen's action button) that a
    // snack bar floats above while the bar shows, so that it never covers the bar's taps.
    static void floatAbove(QWidget *floor);

    QString message() const;
    QPushButton *actionButton() const { return action_; }
    bool timesOut() const { return timer_.isActive(); }
    // The bar's colour; a dark grey unless set.
    void setFill(QColor fill);
    QColor fill() const { return fill_; }
    void dismiss();
    // At the bottom of its root, above the floors shown there.
    void place();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SnackBar(QWidget *host, const QString &message, std::optional<Action> action);

    QLabel *label_;
    QPushButton *action_ = nullptr;
    QTimer timer_;
    QColor fill_{0x24, 0x24, 0x22};
};

// The snack bar for a server failure: the session, access and not-found texts, the
// error's own message for a conflict or no connection, else its first field error.
SnackBar *showApiError(QWidget *place, const ApiError &error);

} // namespace corvela
