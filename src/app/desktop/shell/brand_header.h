#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace corvela::desk {

class ElidedLabel;

// The top of the navigation pane: logo, business name, the shop's name and the
// "New order" button.
class BrandHeader : public QWidget {
    Q_OBJECT
public:
    static const QString kNoShopName; // "Your shop"

    explicit BrandHeader(QWidget *parent = nullptr);

    // Takes the shop's name from the current profile.
    void refresh();
    QString shopName() const;
    QPushButton *newOrderButton() const { return newOrder_; }

signals:
    void newOrderClicked();

private:
    ElidedLabel *shop_;
    QPushButton *newOrder_;
    QString shopName_;
};

} // namespace corvela::desk
