/*
 * Declares the color settings page, which edits a local draft and writes it to the shop only on
 * apply. The accessors expose the draft, the flags and the widgets for reading; changes come from
 * the page's own buttons and from the data notifier.
 */
#pragma once

#include "features/settings/models/shop_appearance.h"
#include "features/settings/views/palette_preview.h"
#include "features/settings/views/settings_scaffold.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QList>
#include <QPointer>

#include <optional>

class QLabel;
class QPushButton;

namespace corvela {

class AppearanceStatusCard;
class ColourRow;
class PaletteCard;
class PhoneButton;

// The shop's colours: eight built-in palettes or a custom one, a preview, and the
// owner's apply. Staff see it read-only.
class AppearanceView : public SettingsScaffold {
    Q_OBJECT
public:
    explicit AppearanceView(QWidget *parent = nullptr);

    const ShopAppearance &draft() const { return draft_; }
    bool edited() const { return edited_; }
    bool saving() const { return saving_; }
    bool customEditorOpen() const { return customOpen_; }
    std::optional<QString> errorText() const { return error_; }

    AppearanceStatusCard *statusCard() const { return status_; }
    // Null when no card has this preset id.
    PaletteCard *paletteCard(const QString &presetId) const;
    // Looks up by the slot's label, such as "Primary"; null when there is no such row.
    ColourRow *colourRow(const QString &name) const;
    QPushButton *reloadButton() const { return reload_; }
    QPushButton *customButton() const { return custom_; }
    QPushButton *previewButton() const { return preview_; }
    // Null outside an owner session.
    PhoneButton *applyButton() const { return apply_; }
    QPushButton *restoreButton() const { return restore_; }
    QString subtitle() const;

    // The open preview, if any.
    PalettePreview *openPreview() const { return previewPage_; }

private:
    void setDraft(const ShopAppearance &draft, bool edited);
    void redraw();
    void remoteChanged();
    void choose(const ShopAppearance &preset);
    void apply();
    void showPreview();
    // The coroutines are static and take a QPointer, so they can notice that the view was
    // destroyed while they were suspended.
    static QCoro::Task<void> pickColour(QPointer<AppearanceView> self, int which);
    static QCoro::Task<void> runApply(QPointer<AppearanceView> self);

    // The colors on screen plus the revision they were based on, which is compared with the stored
    // one to detect a clash.
    ShopAppearance draft_;
    // True once the user has changed the draft; from then on remote colors no longer replace it.
    bool edited_ = false;
    bool saving_ = false;
    bool customOpen_ = false;
    std::optional<QString> error_;

    AppearanceStatusCard *status_;
    QPushButton *reload_;
    QLabel *subtitle_;
    QList<PaletteCard *> cards_;
    QPushButton *custom_;
    QWidget *customEditor_;
    QList<ColourRow *> rows_;
    QPushButton *preview_;
    QLabel *errorLabel_;
    PhoneButton *apply_ = nullptr;
    QPushButton *restore_ = nullptr;
    // Becomes null by itself when the preview is destroyed.
    QPointer<PalettePreview> previewPage_;
};

} // namespace corvela
