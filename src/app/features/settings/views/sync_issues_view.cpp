/*
 * Shows changes whose sync failed, one card each, with Retry and Discard. watchFailedOps()
 * delivers the current list to show(), which matches it against the cards in cards_ by opId,
 * keeping, adding and removing cards as needed. The buttons start resolveFor(), a static coroutine
 * that holds the view by QPointer and checks that the database is still the one the list came
 * from. It does not remove the card itself; that happens when a later list no longer has the
 * entry. busy_ locks the buttons of all cards meanwhile.
 */
#include "features/settings/views/sync_issues_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/sync/failed_ops.h"
#include "core/sync/op_log_sync.h"
#include "phone_widgets/phone_alert_dialog.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/snack_bar.h"
#include "ui/skeletons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvela {

namespace {

// Shown for an entry without an error text, both when its card is made and when it is updated.
const QString kNoError = QStringLiteral("The server could not accept this change.");

QLabel *cardText(const QString &name, const QString &text, int size, int weight, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setFont(phoneFont(size, weight));
    return label;
}

} // namespace

QString SyncIssuesView::kindOf(const QString &domain) {
    static const QHash<QString, QString> kinds{
        {QStringLiteral("orders"), QStringLiteral("Order")},
        {QStringLiteral("customers"), QStringLiteral("Customer")},
        {QStringLiteral("staff"), QStringLiteral("Staff member")},
        {QStringLiteral("branches"), QStringLiteral("Branch")},
        {QStringLiteral("attendance"), QStringLiteral("Attendance")},
        {QStringLiteral("attendanceSettings"), QStringLiteral("Attendance settings")},
        {QStringLiteral("shop"), QStringLiteral("Business profile")},
        {QStringLiteral("appearance"), QStringLiteral("Shop colors")},
        {QStringLiteral("notifications"), QStringLiteral("Notification")},
    };
    // A domain that is not in the table still gets a readable title.
    return kinds.value(domain, QStringLiteral("Change"));
}

QString SyncIssuesView::titleOf(const OpLogEntry &entry) {
    const QString kind = kindOf(entry.domain);
    // Domain "orders" with public id "A12" gives "Order · A12"; with a missing or empty id it
    // gives just "Order".
    if (!entry.publicId || entry.publicId->isEmpty()) return kind;
    return kind + QStringLiteral(" \u00B7 ") + *entry.publicId;
}

SyncIssuesView::SyncIssuesView(QWidget *parent) : SettingsScaffold(QStringLiteral("Sync issues"), nullptr, parent) {
    setObjectName(QStringLiteral("SyncIssuesView"));
    QVBoxLayout *column = scrollingBody(QStringLiteral("syncIssuesScroll"), 640, 12);
    skeleton_ = new SkeletonList(4, false, {}, true, this);
    skeleton_->setObjectName(QStringLiteral("syncIssuesSkeleton"));
    column->addWidget(skeleton_);
    empty_ = new QLabel(QStringLiteral("No failed changes."), this);
    empty_->setObjectName(QStringLiteral("syncIssuesEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setFont(phoneFont(15, 500));
    empty_->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    empty_->setMinimumHeight(240);
    // The message and the list both start hidden, so the skeleton stands alone until the first
    // show() picks one of them.
    empty_->hide();
    column->addWidget(empty_);
    list_ = new QWidget(this);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(12);
    list_->hide();
    column->addWidget(list_);
    column->addStretch(1);

    if (!AppData::hasDatabase()) return;
    // Remembered so that resolveFor() can tell when AppData has moved on to another database.
    db_ = &AppData::db();
    watchFailedOps(*db_, this, [this](std::vector<OpLogEntry> failed) { show(failed); });
}

QList<QWidget *> SyncIssuesView::cards() const {
    QList<QWidget *> out;
    // Read from the layout because cards_ is a hash and does not know the order on screen.
    for (int i = 0; i < listLayout_->count(); ++i)
        if (QWidget *w = listLayout_->itemAt(i)->widget()) out << w;
    return out;
}

void SyncIssuesView::show(const std::vector<OpLogEntry> &failed) {
    loaded_ = true;
    skeleton_->hide();
    empty_->setVisible(failed.empty());
    list_->setVisible(!failed.empty());
    QHash<QString, QWidget *> kept;
    for (const OpLogEntry &entry : failed) {
        // take() removes the card from cards_, so whatever is left there after the loop belongs to
        // entries that are no longer failed. With cards a and b and a new list of b and c, b is
        // reused, c is made and a is left over for removal.
        QWidget *card = cards_.take(entry.opId);
        if (card) {
            // A retried row that failed again carries its new error.
            card->findChild<QLabel *>(QStringLiteral("issueError"))->setText(entry.lastError.value_or(kNoError));
        } else {
            card = makeCard(entry);
        }
        kept.insert(entry.opId, card);
    }
    for (QWidget *gone : std::as_const(cards_)) {
        listLayout_->removeWidget(gone);
        // Deletion waits for the event loop, so a handler of this card that is still running can
        // finish.
        gone->deleteLater();
    }
    cards_ = kept;
    int index = 0;
    // QBoxLayout first takes a widget it already holds out of its old place, so inserting at 0, 1,
    // 2 and so on puts kept and new cards into the order of the list.
    for (const OpLogEntry &entry : failed) listLayout_->insertWidget(index++, cards_.value(entry.opId));
}

QWidget *SyncIssuesView::makeCard(const OpLogEntry &entry) {
    auto *card = new QFrame(list_);
    card->setObjectName(QStringLiteral("issue_") + entry.opId);
    // The selector carries the object name, which keeps the white background and round corners off
    // the labels inside.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border-radius: 16px; }").arg(card->objectName()));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 8);
    layout->setSpacing(6);
    layout->addWidget(cardText(QStringLiteral("issueTitle"), titleOf(entry), 15, 700, card));
    // show() finds this label by the name "issueError" and uses the result without a null check,
    // so the two names must stay equal.
    auto *error = cardText(QStringLiteral("issueError"), entry.lastError.value_or(kNoError), 13, 500, card);
    error->setStyleSheet(QStringLiteral("color: #BA1A1A;"));
    layout->addWidget(error);
    auto *note = cardText(QStringLiteral("issueNote"),
                          QStringLiteral("Later changes to this record will wait until this issue is resolved."), 12, 500,
                          card);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    layout->addWidget(note);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *retry = new PhoneButton(QStringLiteral("Retry"), PhoneButton::Kind::Text, card);
    retry->setObjectName(QStringLiteral("retry"));
    auto *discard = new PhoneButton(QStringLiteral("Discard"), PhoneButton::Kind::Text, card);
    discard->setObjectName(QStringLiteral("discard"));
    // A card can be made while another change is being resolved, after setBusy(true) has gone
    // through the existing cards, so it has to start in the current state.
    retry->setEnabled(!busy_);
    discard->setEnabled(!busy_);
    buttons->addWidget(retry);
    buttons->addWidget(discard);
    layout->addLayout(buttons);
    // The entry is copied into the handler because the list passed to show() does not outlive that
    // call.
    connect(retry, &QPushButton::clicked, this,
            [this, entry] { fireAndForget(resolve(entry, false), QStringLiteral("retry a sync issue")); });
    connect(discard, &QPushButton::clicked, this,
            [this, entry] { fireAndForget(resolve(entry, true), QStringLiteral("discard a sync issue")); });
    card->show();
    return card;
}

void SyncIssuesView::setBusy(bool busy) {
    busy_ = busy;
    for (QWidget *card : std::as_const(cards_))
        for (auto *button : card->findChildren<PhoneButton *>()) button->setEnabled(!busy);
}

QCoro::Task<void> SyncIssuesView::resolve(OpLogEntry entry, bool discard) {
    // Swaps this for a QPointer before the coroutine starts; the entry is moved along and lives in
    // the coroutine's own frame.
    return resolveFor(QPointer<SyncIssuesView>(this), std::move(entry), discard);
}

QCoro::Task<void> SyncIssuesView::resolveFor(QPointer<SyncIssuesView> self, OpLogEntry entry, bool discard) {
    if (!self || self->busy_) co_return;
    // After a change of account the buttons do nothing.
    auto stillOurs = [&self] { return self && self->db_ && AppData::hasDatabase() && &AppData::db() == self->db_.get(); };
    if (!stillOurs()) co_return;
    // Discarding asks first, while a retry goes straight ahead.
    if (discard) {
        auto asking = PhoneAlertDialog::ask(
            self, QStringLiteral("Discard this change?"),
            QStringLiteral("This change will no longer be sent. We\u2019ll try to restore the saved server record. "
                           "Other pending changes will be kept."),
            QStringLiteral("Discard"));
        const bool yes = co_await asking;
        // The account or the view may have changed while the question was open, so the answer
        // counts only if the database is still the same one.
        if (!yes || !stillOurs()) co_return;
    }
    self->setBusy(true);
    bool failed = false;
    try {
        // Both calls identify the change by opId alone, so a card reused with a newer error text
        // still acts on the right one.
        auto running = discard ? OpLogSync::discardFailed(entry.opId) : OpLogSync::retryFailed(entry.opId);
        co_await running;
    } catch (...) {
        failed = true;
    }
    // The retry or discard has already run its course here; without the view there is just nobody
    // left to tell.
    if (!self) co_return;
    if (failed) SnackBar::show(self, QStringLiteral("Could not update this change. Please try again."));
    // Enables the buttons after success and failure alike, so a failed attempt can be repeated
    // from the same card.
    self->setBusy(false);
}

} // namespace corvela
