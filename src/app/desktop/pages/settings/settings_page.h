#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace corvela::desk {

class DesktopPage;
class SettingsExpander;

// The settings section: one column of expanders, one per area the session may see.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);

    // The expander of an area by its object name ("expander_sync", ...), or null.
    SettingsExpander *expander(const QString &name) const;
    // Opens the area and scrolls it into view.
    void reveal(const QString &name);

private:
    // Which areas show follows the session as it is now; an area once made keeps its
    // state while the page lives.
    void arrange();
    SettingsExpander *ensure(int index, bool shown);

    DesktopPage *page_;
    QScrollArea *scroll_;
    QVBoxLayout *column_;
    QList<SettingsExpander *> areas_;
};

} // namespace corvela::desk
