#pragma once

#include "features/settings/models/shop_appearance.h"
#include "phone_widgets/modal_overlay.h"

#include <functional>

class QPushButton;

namespace corvela {

// A page over the whole phone, themed with a draft palette rather than the one in force:
// sample content, and for the owner "Apply this palette".
class PalettePreview : public ModalOverlay {
    Q_OBJECT
public:
    // apply is run after the page closes; none shows no apply button.
    PalettePreview(QWidget *place, const ShopAppearance &draft, std::function<void()> apply);

    QRect contentRect() const override { return rect(); }
    QPushButton *applyButton() const { return apply_; }
    QWidget *page() const { return page_; }
    void close();

protected:
    void layoutContent() override;

private:
    QWidget *page_;
    QPushButton *apply_ = nullptr;
};

} // namespace corvela
