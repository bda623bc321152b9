/*
 * Offers one swatch per preset palette and saves the pressed one as the shop's appearance. The
 * selection mark is not set by the press: markSelected() derives it from the stored appearance, at
 * construction and on each revisionChanged signal. A failed save therefore leaves the mark where
 * the stored preset puts it.
 */
#include "desktop/pages/settings/shop_colours_area.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/errors.h"
#include "core/sync/op_log_sync.h"
#include "desktop/controls/flow_layout.h"
#include "desktop/controls/toast.h"
#include "desktop/pages/settings/colour_swatch.h"
#include "features/settings/data/appearance_repository.h"

#include <QPointer>

namespace corvela::desk {

ShopColoursArea::ShopColoursArea(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shopColoursArea"));
    auto *flow = new FlowLayout(this, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto &[label, preset] : ShopAppearance::presets()) {
        auto *swatch = new ColourSwatch(label, {preset.primaryColor, preset.secondaryColor, preset.highlightColor}, this);
        swatch->setObjectName(QStringLiteral("swatch_") + preset.presetId);
        // The click comes long after this loop has ended, so the handler captures its own copy of
        // the preset.
        const ShopAppearance chosen = preset;
        connect(swatch, &QAbstractButton::clicked, this,
                [this, chosen] { fireAndForget(apply(chosen), QStringLiteral("apply shop colours")); });
        flow->addWidget(swatch);
        swatches_.append({swatch, preset.presetId});
    }
    // Needs swatches_ to be filled, so it comes after the loop.
    markSelected();
    connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, [this] { markSelected(); });
}

void ShopColoursArea::markSelected() {
    // If the stored id matches no preset, no swatch is marked.
    const QString current = AppData::appearance().appearance()->presetId;
    for (const auto &[swatch, id] : std::as_const(swatches_)) swatch->setSelected(id == current);
}

// The preset is taken by value, so the coroutine owns it for as long as it runs.
QCoro::Task<void> ShopColoursArea::apply(ShopAppearance preset) {
    QPointer<ShopColoursArea> self(this);
    const auto current = AppData::appearance().appearance();
    std::optional<QString> failure;
    try {
        // The preset is given the revision of the appearance in force at the press before it is
        // saved.
        auto saving = AppData::appearance().save(preset.atRevision(current->revision));
        co_await saving;
    } catch (const ArgumentError &e) {
        failure = e.message();
    } catch (...) {
        failure = QStringLiteral("Could not change colours.");
    }
    if (failure) {
        if (self) showToast(self, *failure, ToastSeverity::Error);
        co_return;
    }
    // Requested whether or not the widget still exists; only the toast needs it.
    OpLogSync::requestDrain();
    if (self) showToast(self, QStringLiteral("Colours updated for everyone in the shop."));
}

} // namespace corvela::desk
