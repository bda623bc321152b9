/*
 * Displays the stored shop profile as a header and two cards of labelled rows. The constructor
 * builds the widgets, with row() filing each value label in values_ under its caption, and
 * refresh() later looks the labels up by the same captions to set their text. It draws the stored
 * copy first and then starts a quiet refresh from the server. Later redraws come from AppData's
 * revision signal and from each show event, so refresh() must remain cheap and repeatable.
 */
#include "features/settings/views/business_profile_view.h"

#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/navigations/route_request.h"
#include "core/navigations/route_table.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/settings/views/settings_refresh.h"
#include "features/settings/views/settings_section_card.h"
#include "phone_widgets/elided_label.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvela {

namespace {

const QString kNone = QStringLiteral("—");

// Keeps a row from looking broken when its value is missing: an empty text becomes the dash,
// anything else passes through unchanged.
QString orDash(const QString &text) { return text.isEmpty() ? kNone : text; }

} // namespace

BusinessProfileView::BusinessProfileView(QWidget *parent)
    : SettingsScaffold(QStringLiteral("Business Profile"), nullptr, parent) {
    setObjectName(QStringLiteral("BusinessProfileView"));
    QVBoxLayout *col = scrollingBody(QStringLiteral("businessProfileScroll"));
    // The widgets below are parented to the one that carries the scrolling column, so they scroll
    // with it and are destroyed with it.
    QWidget *content = col->parentWidget();
    const QColor action = MainAppColors::of(parent).kPrimaryColor();

    auto *header = new QFrame(content);
    header->setObjectName(QStringLiteral("profileHeader"));
    header->setStyleSheet(QStringLiteral("#profileHeader { background: #FFFFFF; border: 1px solid %1; border-radius: 16px; }")
                              .arg(kHairline.name()));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 12, 16);
    headerRow->setSpacing(14);
    auto *icon = new QLabel(glyph(phoneGlyphs::kLaundry), header);
    icon->setFont(phoneIconFont(28));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(52, 52);
    icon->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 14px;")
                            .arg(action.name(), withAlpha(action, 0.10).name(QColor::HexArgb)));
    headerRow->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new ElidedLabel({}, 1, header);
    name_->setObjectName(QStringLiteral("shopName"));
    name_->setFont(phoneFont(18, 800));
    location_ = new QLabel(header);
    location_->setObjectName(QStringLiteral("shopLocation"));
    location_->setFont(phoneFont(13));
    location_->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    texts->addWidget(name_);
    texts->addWidget(location_);
    headerRow->addLayout(texts, 1);
    // For staff no button is created and edit_ stays null, so callers of editButton() must allow
    // for a null result.
    if (AppData::isOwner()) {
        edit_ = new PhoneButton(QStringLiteral("Edit"), PhoneButton::Kind::Text, header);
        edit_->setObjectName(QStringLiteral("editProfile"));
        connect(edit_, &QPushButton::clicked, this, [this] {
            // The navigator is looked up at the time of the press, and the press does nothing when
            // the view is not inside one.
            if (auto *navigator = PhoneNavigator::of(this)) navigator->open(RouteRequest::to(paths::kBusinessProfileEdit));
        });
        headerRow->addWidget(edit_);
    }
    col->addWidget(header);

    // The captions passed to row() here and in the next card are also the keys refresh() uses.
    // Renaming one means changing it in both places.
    col->addWidget(new SettingsSectionCard(QStringLiteral("BUSINESS DETAILS"),
                                           {row(0xE0AF, QStringLiteral("Business Type")),
                                            row(phoneGlyphs::kSchedule, QStringLiteral("Operating Hours")),
                                            row(0xE873, QStringLiteral("Registration / TIN")),
                                            row(0xE55F, QStringLiteral("Location"))},
                                           content));
    col->addWidget(new SettingsSectionCard(QStringLiteral("CONTACT"),
                                           {row(0xE7FD, QStringLiteral("Owner")), row(0xE0BE, QStringLiteral("Email")),
                                            row(0xE0CD, QStringLiteral("Phone"))},
                                           content));
    col->addStretch(1);

    // Connected only after all rows exist, because refresh() uses every label. Having this view as
    // the receiver ends the connection when the view is destroyed.
    connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, &BusinessProfileView::refresh);
    // Fills the labels from the stored profile straight away, so the screen does not wait for the
    // server refresh started next.
    refresh();
    refreshShopProfileQuietly();
}

// Builds one line of icon, caption and right-aligned value. The value starts empty, is reached
// later through values_, and wraps so that long text such as an address is not cut off.
QWidget *BusinessProfileView::row(char16_t icon, const QString &label) {
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("profileRow"));
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(16);
    auto *iconLabel = new QLabel(glyph(icon), line);
    iconLabel->setFont(phoneIconFont(20));
    iconLabel->setFixedWidth(24);
    iconLabel->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    auto *name = new QLabel(label, line);
    name->setFont(phoneFont(14, 600));
    auto *value = new QLabel(line);
    value->setObjectName(QStringLiteral("rowValue"));
    value->setFont(phoneFont(14));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setWordWrap(true);
    layout->addWidget(iconLabel);
    layout->addWidget(name);
    layout->addWidget(value, 1);
    // The caption is the map key, so captions must be unique across both cards; a repeated one
    // would replace the earlier label, which would then stop updating.
    values_.insert(label, value);
    return line;
}

// Rewrites every label from the stored profile and changes nothing else. With no profile stored, a
// blank one is used, so the header shows its default texts and the rows show dashes.
void BusinessProfileView::refresh() {
    const ShopProfile profile = AppData::shop().shop().value_or(ShopProfile{});
    name_->setText(profile.shopName.isEmpty() ? QStringLiteral("Your Shop") : profile.shopName);
    location_->setText(profile.location.isEmpty() ? QStringLiteral("Your shop") : profile.location);
    // The map's operator[] adds a null entry for an unknown key, and calling setText on that would
    // crash, so each caption here must match one given to row().
    values_[QStringLiteral("Business Type")]->setText(orDash(profile.businessType));
    values_[QStringLiteral("Operating Hours")]->setText(orDash(profile.operatingHours));
    values_[QStringLiteral("Registration / TIN")]->setText(orDash(profile.registrationNumber));
    values_[QStringLiteral("Location")]->setText(orDash(profile.location));
    values_[QStringLiteral("Owner")]->setText(orDash(profile.ownerName));
    values_[QStringLiteral("Email")]->setText(orDash(profile.email));
    // The country prefix is added for display only: a stored 241234567 reads "+233 241234567". An
    // empty phone gives just the dash, with no prefix in front of it.
    values_[QStringLiteral("Phone")]->setText(profile.phone.isEmpty() ? kNone : QStringLiteral("+233 ") + profile.phone);
}

// Redraws whenever the view is shown, for instance on the way back from the edit screen, so it
// does not rest on the revision signal alone.
void BusinessProfileView::showEvent(QShowEvent *event) {
    SettingsScaffold::showEvent(event);
    refresh();
}

// Looks the caption up without adding to the map, unlike operator[], so an unknown one gives an
// empty string.
QString BusinessProfileView::value(const QString &label) const {
    const QLabel *shown = values_.value(label);
    return shown ? shown->text() : QString();
}

QString BusinessProfileView::shownName() const { return name_->text(); }
QString BusinessProfileView::shownLocation() const { return location_->text(); }

} // namespace corvela
