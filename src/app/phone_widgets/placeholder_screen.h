#pragma once

#include <QStringList>
#include <QWidget>

namespace corvela {

class SubAppBar;

// Stands in for a screen that is not built yet: its bar with the route's title and the
// arguments the route read, one line each.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    PlaceholderScreen(const QString &screen, const QString &title, const QStringList &details = {},
                      QWidget *parent = nullptr);
    const QString &screen() const { return screen_; }
    QString title() const;
    const QStringList &details() const { return details_; }

private:
    QString screen_;
    QStringList details_;
    SubAppBar *bar_;
};

} // namespace corvela
