#pragma once

#include "features/settings/models/shop_appearance.h"

#include <QAbstractButton>

namespace corvela {

// One built-in palette: its label and three swatches. The selected card has a thicker
// border and a check in the action colour of the palette in force.
class PaletteCard : public QAbstractButton {
    Q_OBJECT
public:
    PaletteCard(const QString &label, ShopAppearance palette, QWidget *parent = nullptr);

    const ShopAppearance &palette() const { return palette_; }
    QString label() const { return label_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override { return {160, 76}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString label_;
    ShopAppearance palette_;
    bool selected_ = false;
};

} // namespace corvela
