#pragma once

#include <QWidget>

namespace corvela {

// The phone interface's root. Until the route table lands it shows only the product name.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);
    static const QString kKey; // "phone"
};

} // namespace corvela
