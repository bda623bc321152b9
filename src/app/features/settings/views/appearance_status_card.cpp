/*
 * Shows whether the shared shop colors are being refreshed, have failed to refresh, are synced or
 * come from the saved copy, and lets the user start a refresh. The card keeps no sync state of its
 * own. Its button asks the AppearanceSync singleton to refresh, the singleton's changed signal
 * calls follow(), and follow() rewrites both labels and the button from what the singleton
 * reports.
 */
#include "features/settings/views/appearance_status_card.h"

#include "core/async/fire_and_forget.h"
#include "features/settings/data/appearance_sync.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvela {

AppearanceStatusCard::AppearanceStatusCard(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("colourStatus"));
    // The id selector keeps the border and background on the card itself; a rule without it would
    // also reach the child labels.
    setStyleSheet(QStringLiteral("#colourStatus { background: #FFFFFF; border: 1px solid %1; border-radius: 16px; }")
                      .arg(kHairline.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("statusTitle"));
    title_->setFont(phoneFont(14, 700));
    title_->setWordWrap(true);
    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(QStringLiteral("statusSubtitle"));
    subtitle_->setFont(phoneFont(12, 500));
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    refresh_ = new IconButton(phoneGlyphs::kSync, QStringLiteral("Refresh shop colors"), this);
    refresh_->setObjectName(QStringLiteral("refreshColours"));
    connect(refresh_, &QAbstractButton::clicked, this,
            [] { fireAndForget(AppearanceSync::instance().refresh(), QStringLiteral("Refreshing shop colors")); });
    row->addWidget(refresh_, 0, Qt::AlignVCenter);
    connect(&AppearanceSync::instance(), &AppearanceSync::changed, this, &AppearanceStatusCard::follow);
    // The signal only covers later changes, so the first state has to be read here.
    follow();
}

// The zzz field is padded to three digits: 7 ms after 09:05:03 gives "09:05:03.007".
QString AppearanceStatusCard::lastChecked(const QDateTime &when) {
    const QDateTime local = when.toLocalTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return QStringLiteral("Last checked: ") + text;
}

// Busy wins over an error, and an error wins over the synced text. The subtitle depends on
// lastSynced() alone, so an error title can stand above an earlier check time.
void AppearanceStatusCard::follow() {
    const AppearanceSync &sync = AppearanceSync::instance();
    const std::optional<QDateTime> synced = sync.lastSynced();
    QString title;
    if (sync.busy())
        title = QStringLiteral("Refreshing shop colors…");
    else if (const std::optional<QString> error = sync.error())
        title = *error;
    else
        title = synced ? QStringLiteral("Shop colors synced") : QStringLiteral("Using saved shop colors");
    title_->setText(title);
    subtitle_->setText(synced ? lastChecked(*synced) : QString());
    subtitle_->setVisible(synced.has_value());
    refresh_->setEnabled(!sync.busy());
}

QString AppearanceStatusCard::title() const { return title_->text(); }
QString AppearanceStatusCard::subtitle() const { return subtitle_->text(); }

} // namespace corvela
