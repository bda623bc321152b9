#pragma once

#include "features/settings/models/shop_appearance.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

namespace corvela::desk {

class ColourSwatch;

// The shop's colours: one swatch per preset palette; a press recolours the shop.
class ShopColoursArea : public QWidget {
    Q_OBJECT
public:
    explicit ShopColoursArea(QWidget *parent = nullptr);

    QCoro::Task<void> apply(ShopAppearance preset);

private:
    void markSelected();

    QList<QPair<ColourSwatch *, QString>> swatches_; // with their preset ids
};

} // namespace corvela::desk
