#pragma once

#include <QWidget>

namespace corvela {

// The Customers tab of the phone's home shell.
class CustomersView : public QWidget {
    Q_OBJECT
public:
    explicit CustomersView(QWidget *parent = nullptr);
};

} // namespace corvela
