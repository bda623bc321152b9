/*
 * Builds the help page: fixed help cards, the support address with a copy button, and a card with
 * the owner's phone. Both contact cards come from contactCard(), which leaves the second line
 * empty for the caller to fill. The owner's card is built once and then filled, shown or hidden by
 * refreshOwnerContact(), which runs at construction, on a data revision and when the page is
 * shown.
 */
#include "features/settings/views/support_view.h"

#include "core/config/app_config.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/settings/views/settings_text_card.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvela {

namespace {

// A white card with an icon, a title and a second line, and optionally a button.
QFrame *contactCard(const QString &name, char16_t icon, const QString &title, QLabel *&second, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    // The id selector limits the border and background to the card; without it the labels inside
    // would inherit the rule. The same name must therefore be set as the object name.
    card->setStyleSheet(QStringLiteral("#%1 { background: #FFFFFF; border: 1px solid %2; border-radius: 16px; }")
                            .arg(name, kHairline.name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto *iconLabel = new QLabel(glyph(icon), card);
    iconLabel->setFont(phoneIconFont(22));
    row->addWidget(iconLabel);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, card);
    titleLabel->setFont(phoneFont(15, 700));
    // Handed back through the reference so the caller can set the text later. The card is its
    // parent and deletes it, so the pointer is good for as long as the card lives.
    second = new QLabel(card);
    second->setObjectName(QStringLiteral("secondLine"));
    second->setFont(phoneFont(13));
    second->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    // Lets the user select the address or phone with the mouse.
    second->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(titleLabel);
    texts->addWidget(second);
    row->addLayout(texts, 1);
    return card;
}

} // namespace

SupportView::SupportView(QWidget *parent) : SettingsScaffold(QStringLiteral("Help & Support"), nullptr, parent) {
    setObjectName(QStringLiteral("SupportView"));
    QVBoxLayout *col = scrollingBody(QStringLiteral("supportScroll"), 640, 12);
    QWidget *content = col->parentWidget();
    auto *heading = new QLabel(QStringLiteral("How can we help?"), content);
    heading->setFont(phoneFont(22, 800));
    col->addWidget(heading);
    static const std::pair<const char *, const char *> kHelp[] = {
        {"A change has not reached another device",
         "Connect both devices to the internet. Open Data & Export → Sync issues to review rejected changes. Never "
         "clear local data while changes are waiting to sync."},
        {"Staff PIN or access problem",
         "Ask your shop owner to update your PIN, role or branch from your staff profile. Staff cannot reset their own "
         "permissions."},
        {"Shop colors differ",
         "Open Appearance and refresh. If another owner device saved newer colors, discard the conflicting change in "
         "Sync issues and choose your colors again."},
    };
    for (const auto &[title, text] : kHelp)
        col->addWidget(new SettingsTextCard(QString::fromUtf8(title), QString::fromUtf8(text), content));

    QLabel *address = nullptr;
    QFrame *contact = contactCard(QStringLiteral("supportContact"), 0xE0BE, QStringLiteral("Contact support"), address,
                                  content);
    address->setText(AppConfig::supportEmail());
    copy_ = new PhoneButton(QStringLiteral("Copy"), PhoneButton::Kind::Text, contact);
    copy_->setObjectName(QStringLiteral("copySupport"));
    // The cast relies on contactCard() installing a QHBoxLayout. The text column there has stretch
    // 1, so the button ends up at the right edge.
    static_cast<QHBoxLayout *>(contact->layout())->addWidget(copy_);
    connect(copy_, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(AppConfig::supportEmail());
        // setText() reports no failure, so the clipboard is read back and the message appears just
        // when the address has really arrived there.
        if (QGuiApplication::clipboard()->text() != AppConfig::supportEmail()) return;
        SnackBar::show(this, QStringLiteral("Support email copied"));
    });
    col->addWidget(contact);

    // This call also sets ownerPhone_, so it has to come before the first refreshOwnerContact().
    ownerContact_ = contactCard(QStringLiteral("ownerContact"), 0xE0CD, QStringLiteral("Shop owner contact"),
                                ownerPhone_, content);
    col->addWidget(ownerContact_);
    col->addWidget(SettingsTextCard::note(QStringLiteral("For account recovery, contact the verified support address in "
                                                         "your release. Never send your password or staff PIN."),
                                          content));
    col->addStretch(1);
    connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, &SupportView::refreshOwnerContact);
    refreshOwnerContact();
}

void SupportView::showEvent(QShowEvent *event) {
    // Brings the card up to date before the page appears, in addition to the updates on data
    // revisions.
    refreshOwnerContact();
    SettingsScaffold::showEvent(event);
}

void SupportView::refreshOwnerContact() {
    const std::optional<ShopProfile> &profile = AppData::shop().shop();
    // Owners do not get this card, and staff get it when a profile with a phone is loaded. The
    // optional is tested before phone is read, so a profile that is not there yet simply hides the
    // card.
    const bool shown = !AppData::isOwner() && profile && !profile->phone.isEmpty();
    // Emptied when hidden, so an earlier number does not linger in the label.
    ownerPhone_->setText(shown ? profile->phone : QString());
    ownerContact_->setVisible(shown);
}

} // namespace corvela
