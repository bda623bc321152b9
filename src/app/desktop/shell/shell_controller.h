#pragma once

#include "desktop/shell/desktop_section.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace corvela::desk {

// What the pages of one shell share: the selected section, the new-order hand-over and
// the order to select. Pages exist only while their section is shown, so requests made
// from elsewhere wait here until the Orders page takes them.
class ShellController : public QObject {
    Q_OBJECT
public:
    explicit ShellController(QObject *parent = nullptr);

    DesktopSection section() const { return section_; }
    int newOrderTick() const { return newOrderTick_; }
    const std::optional<QString> &focusOrder() const { return focusOrder_; }
    bool newOrderPending() const { return newOrderPending_; }

    // Sets the section and notifies even when it is unchanged; a section not allowed now
    // is refused silently.
    void go(DesktopSection section);
    // Only for sessions that may write orders.
    void startNewOrder();
    void openOrder(const QString &orderId);
    bool takeNewOrderRequest();
    void clearFocusOrder();

    // The search box of the current page; Ctrl+F focuses it. Pages set it when they
    // build their search box; a page without one leaves it empty.
    void setSearchFocus(QWidget *searchBox);
    QWidget *searchFocus() const { return searchFocus_; }
    void focusSearch();

signals:
    void changed();
    void newOrderTickChanged(int tick);
    void focusOrderChanged(const std::optional<QString> &orderId);

private:
    DesktopSection section_ = DesktopSection::dashboard;
    int newOrderTick_ = 0;
    std::optional<QString> focusOrder_;
    bool newOrderPending_ = false;
    QPointer<QWidget> searchFocus_;
};

// Finds the controller of the shell that encloses a widget.
class ShellScope {
public:
    // Makes `root` and everything under it see `controller`.
    static void install(QWidget *root, ShellController *controller);
    // Outside a shell this is a programming error and throws StateError.
    static ShellController *of(const QWidget *widget);
    static ShellController *maybeOf(const QWidget *widget);
};

} // namespace corvela::desk
