/*
 * Assembles the bar of the home tabs and keeps its two texts current. The constructor builds the
 * widgets, has frameAppBar() lay them out, and leaves the texts to rebuild(), which runs at the
 * end of construction, on each revision of the app data and after a headline change. Sync flags
 * take a separate path straight to the sync button.
 */
#include "phone_widgets/dashboard_app_bar.h"

#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "phone_widgets/app_bar_frame.h"
#include "phone_widgets/app_drawer.h"
#include "phone_widgets/dashboard_sync_button.h"
#include "phone_widgets/elided_label.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/notification_bell.h"
#include "phone_widgets/phone_platform.h"
#include "phone_widgets/phone_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace corvela {

DashboardAppBar::DashboardAppBar(Inputs inputs, QWidget *parent) : QWidget(parent), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("dashboardAppBar"));

    menu_ = new IconButton(phoneGlyphs::kMenu, QStringLiteral("Menu"), this);
    menu_->setObjectName(QStringLiteral("menuButton"));
    branch_ = new QLabel(this);
    branch_->setObjectName(QStringLiteral("branchLabel"));
    branch_->setAlignment(Qt::AlignCenter);
    branch_->setFont(phoneFont(13, 600));
    branch_->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    // Decided once, here: without an action sync_ stays null, so each use of it has to check.
    if (inputs_.syncAction)
        sync_ = new DashboardSyncButton(inputs_.syncing, inputs_.syncProblem, inputs_.syncAction, this);
    bell_ = new NotificationBell(this);
    headline_ = appBarTitle(this, QString());
    headline_->setObjectName(QStringLiteral("headline"));

    auto *row = new QHBoxLayout;
    row->addWidget(menu_);
    row->addWidget(branch_, 1);
    if (sync_) row->addWidget(sync_);
    row->addWidget(bell_);
    frameAppBar(this, row, headline_);

    connect(menu_, &QAbstractButton::clicked, this, [this] {
        // Listeners hear of the request before the drawer is built.
        emit menuRequested();
        AppDrawer::openOver(this);
    });
    // Without a notifier at this point, the texts change only through direct calls to rebuild() or
    // setHeadline().
    if (AppData::notifier())
        connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, &DashboardAppBar::rebuild);
    rebuild();
}

QString DashboardAppBar::greeting(const std::optional<ShopProfile> &profile) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // A missing profile and a blank name both end as an empty list and get the neutral greeting. "
    // Shop  Owner " is trimmed and split at the run of spaces, giving "Good morning, Shop".
    const QStringList words = profile ? profile->ownerName.trimmed().split(space, Qt::SkipEmptyParts) : QStringList();
    if (words.isEmpty() || words.first().isEmpty()) return QStringLiteral("A fresh day.");
    return QStringLiteral("Good morning, ") + words.first();
}

QString DashboardAppBar::branchLabel(const std::optional<QString> &staffBranchId) {
    return staffBranchId ? *staffBranchId : QStringLiteral("Main Branch");
}

void DashboardAppBar::setSyncState(bool syncing, bool problem) {
    inputs_.syncing = syncing;
    inputs_.syncProblem = problem;
    if (sync_) sync_->setState(syncing, problem);
}

void DashboardAppBar::setHeadline(std::optional<QString> headline) {
    inputs_.headline = std::move(headline);
    rebuild();
}

void DashboardAppBar::rebuild() {
    // The session and the shop are read only once the app data is initialised; until then the bar
    // shows "Main Branch" and, unless a headline is set, "A fresh day.".
    const bool ready = AppData::initialised();
    branch_->setText(branchLabel(ready ? AppData::staffBranchId() : std::nullopt));
    // A headline that is set wins even when it is an empty string; only nullopt brings the
    // greeting back.
    const QString text = inputs_.headline ? *inputs_.headline
                                          : greeting(ready ? appdata::currentShop() : std::optional<ShopProfile>());
    headline_->setText(text);
}

QString DashboardAppBar::headlineText() const { return headline_->text(); }
QString DashboardAppBar::branchText() const { return branch_->text(); }

// Uses the same height rule as frameAppBar(), so the hint agrees with the fixed height.
QSize DashboardAppBar::sizeHint() const { return {390, appBarHeight(PhonePlatform::instance().textScale())}; }

} // namespace corvela
