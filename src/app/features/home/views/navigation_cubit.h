#pragma once

#include <QObject>

class QWidget;

namespace corvela {

// The selected tab of the home shell: 0 Home, 1 Orders, 2 Customers.
class NavigationCubit : public QObject {
    Q_OBJECT
public:
    static constexpr int kHome = 0;
    static constexpr int kOrders = 1;
    static constexpr int kCustomers = 2;

    using QObject::QObject;

    int index() const { return index_; }
    // Notifies only when the index differs.
    void setIndex(int index);

    // The cubit that the nearest MainView above place provides, if any.
    static NavigationCubit *of(const QWidget *place);

signals:
    void indexChanged(int index);

private:
    int index_ = kHome;
};

} // namespace corvela
