#pragma once

#include <QWidget>

namespace corvela {

// The router's own page for a location it cannot show: an unknown path, a route that
// refused its extra, or too many redirects. Offers the way home.
class RouterErrorPage : public QWidget {
    Q_OBJECT
public:
    RouterErrorPage(const QString &location, const QString &reason, QWidget *parent = nullptr);
    const QString &reason() const { return reason_; }

private:
    QString reason_;
};

} // namespace corvela
