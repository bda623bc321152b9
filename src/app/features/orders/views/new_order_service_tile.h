#pragma once

#include "features/orders/models/service_type.h"

#include <QAbstractButton>

namespace corvela {

// One service of the item step: white when off, the panel colour with a primary border
// and a check badge when on.
class NewOrderServiceTile : public QAbstractButton {
    Q_OBJECT
public:
    NewOrderServiceTile(ServiceType service, QWidget *parent = nullptr);
    ServiceType service() const { return service_; }
    void setSelected(bool on);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ServiceType service_;
    bool selected_ = false;
};

// The Material Icons glyph of a service.
char16_t serviceGlyph(ServiceType service);

} // namespace corvela
