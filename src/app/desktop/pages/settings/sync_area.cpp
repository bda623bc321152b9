/*
 * Shows how many changes wait for the server and lists the ones it refused, with buttons to retry
 * or discard each. watchFailedOps() delivers both the count and the failed list; the count goes to
 * a label and the list to showFailed(), which matches it against the rows already on screen. The
 * buttons act on the operation log only and never remove a row themselves. A row goes when a later
 * list no longer contains its operation, with rowById_ linking operation ids to rows.
 */
#include "desktop/pages/settings/sync_area.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/formatters/formatters.h"
#include "core/json/json_read.h"
#include "core/sync/failed_ops.h"
#include "core/sync/op_log_sync.h"
#include "desktop/controls/confirm.h"
#include "desktop/controls/info_bar.h"
#include "desktop/desktop_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {

// Only orders look at the verb, to tell a payment from the order itself. An unknown domain is
// shown under its raw name.
QString domainLabel(const QString &domain, const QString &verb) {
    if (domain == QLatin1String("orders")) return verb == QLatin1String("payment") ? QStringLiteral("Payment") : QStringLiteral("Order");
    if (domain == QLatin1String("customers")) return QStringLiteral("Customer");
    if (domain == QLatin1String("staff")) return QStringLiteral("Staff member");
    if (domain == QLatin1String("branches")) return QStringLiteral("Branch");
    if (domain == QLatin1String("attendance")) return QStringLiteral("Attendance");
    if (domain == QLatin1String("shop")) return QStringLiteral("Business profile");
    if (domain == QLatin1String("appearance")) return QStringLiteral("Shop colours");
    if (domain == QLatin1String("attendanceSettings")) return QStringLiteral("Shift rules");
    return domain;
}

// Only appends an "s", so it suits regular nouns: 1 gives "1 change", while 0 and 3 give "0
// changes" and "3 changes".
QString plural(qint64 n, const char *word) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(word) + (n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString SyncArea::describe(const OpLogEntry &entry) {
    QString id = entry.publicId.value_or(QString());
    if (entry.verb == QLatin1String("payment")) {
        // With exceptions turned off, a malformed payload parses to a discarded value. That is not
        // an object, so the amount is simply left out of the text.
        const Json payload = Json::parse(entry.payloadJson.toStdString(), nullptr, false);
        if (payload.is_object() && payload.contains("amount") && payload["amount"].is_number())
            id += QStringLiteral(" \u00B7 ") + formatAmount(payload["amount"].get<double>());
    }
    // A missing public id leaves a space at the end, which trimmed() removes: domain "orders" with
    // verb "create" and no id gives "Order create".
    return (domainLabel(entry.domain, entry.verb) + QLatin1Char(' ') + entry.verb + QLatin1Char(' ') + id).trimmed();
}

// A missing count reads the same as zero. The constructor passes none, so this is the text shown
// until the first count arrives.
QString SyncArea::pendingText(std::optional<qint64> count) {
    if (!count || *count <= 0) return QStringLiteral("Everything on this computer has reached the server.");
    return plural(*count, "change") + QStringLiteral(" waiting to sync.");
}

SyncArea::SyncArea(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("syncArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *top = new QHBoxLayout;
    pending_ = new QLabel(pendingText(std::nullopt), this);
    pending_->setObjectName(QStringLiteral("pendingText"));
    pending_->setWordWrap(true);
    auto *syncNow = new QPushButton(QStringLiteral("Sync now"), this);
    syncNow->setObjectName(QStringLiteral("syncNow"));
    connect(syncNow, &QPushButton::clicked, this, [] { OpLogSync::requestDrain(); });
    top->addWidget(pending_, 1);
    top->addWidget(syncNow);
    layout->addLayout(top);
    layout->addSpacing(12);

    noProblems_ = new QLabel(QStringLiteral("No problem changes."), this);
    noProblems_->setObjectName(QStringLiteral("noProblems"));
    noProblems_->setProperty("role", QStringLiteral("secondary"));
    layout->addWidget(noProblems_);

    bar_ = new InfoBar(InfoBarSeverity::Warning, QString(),
                       QStringLiteral("Retry after fixing the cause, or discard to keep the server version."), this);
    bar_->setObjectName(QStringLiteral("failedBar"));
    bar_->setClosable(false);
    bar_->hide();
    layout->addWidget(bar_);

    rows_ = new QWidget(this);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 8, 0, 0);
    rowsLayout_->setSpacing(0);
    rows_->hide();
    layout->addWidget(rows_);

    // Without a database nothing is watched: db_ stays null and the labels keep their starting
    // texts.
    if (!AppData::hasDatabase()) return;
    db_ = &AppData::db();
    watchFailedOps(
        *db_, this, [this](std::vector<OpLogEntry> failed) { showFailed(failed); },
        [this](qint64 count) { pending_->setText(pendingText(count)); });
}

// Reuses rows by operation id instead of rebuilding them. If rows A and B exist and the list is
// now B, C, then B is taken over with its error text refreshed, C is made, and A is left behind in
// rowById_ and deleted.
void SyncArea::showFailed(const std::vector<OpLogEntry> &failed) {
    const qint64 n = qint64(failed.size());
    noProblems_->setVisible(n == 0);
    bar_->setVisible(n > 0);
    rows_->setVisible(n > 0);
    if (n > 0)
        bar_->set(InfoBarSeverity::Warning, plural(n, "change") + QStringLiteral(" could not be saved on the server"),
                  QStringLiteral("Retry after fixing the cause, or discard to keep the server version."));

    QHash<QString, QWidget *> kept;
    for (const OpLogEntry &entry : failed) {
        // take() also removes the entry, so what remains in rowById_ after the loop is exactly the
        // rows whose operations are gone.
        QWidget *row = rowById_.take(entry.opId);
        if (row) {
            // A retried row that failed again carries a new error text.
            row->findChild<QLabel *>(QStringLiteral("rowError"))
                ->setText(entry.lastError.value_or(QStringLiteral("Rejected by the server")));
        } else {
            row = makeRow(entry);
        }
        kept.insert(entry.opId, row);
    }
    // deleteLater() waits for the event loop, because one of the row's own buttons may still be
    // handling the click that led here.
    for (QWidget *gone : std::as_const(rowById_)) gone->deleteLater();
    rowById_ = kept;
    int index = 0;
    // Inserting a widget that is already in the layout moves it. Going up from index 0 therefore
    // puts the rows in list order and pushes those awaiting deletion to the end.
    for (const OpLogEntry &entry : failed) rowsLayout_->insertWidget(index++, rowById_.value(entry.opId));
}

// Makes the row under rows_ but does not place it; showFailed() registers it by id and inserts it
// into the layout.
QWidget *SyncArea::makeRow(const OpLogEntry &entry) {
    auto *row = new QWidget(rows_);
    row->setObjectName(QStringLiteral("failed_") + entry.opId);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 8, 0, 8);
    layout->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(describe(entry), row);
    title->setObjectName(QStringLiteral("rowTitle"));
    title->setFont(desktopTextStyles().strongBody.font());
    title->setWordWrap(true);
    auto *error = new QLabel(entry.lastError.value_or(QStringLiteral("Rejected by the server")), row);
    error->setObjectName(QStringLiteral("rowError"));
    error->setProperty("role", QStringLiteral("caption"));
    error->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(error);
    layout->addLayout(texts, 1);

    auto *retry = new QPushButton(QStringLiteral("Retry"), row);
    retry->setObjectName(QStringLiteral("retry"));
    // Copied because entry refers to the caller's list, which may be gone by the time the button
    // is pressed.
    const QString opId = entry.opId;
    connect(retry, &QPushButton::clicked, this,
            [opId] { fireAndForget(OpLogSync::retryFailed(opId), QStringLiteral("retry a failed change")); });
    auto *discardButton = new QPushButton(QStringLiteral("Discard"), row);
    discardButton->setObjectName(QStringLiteral("discard"));
    // Discarding needs the whole entry, as the confirmation text is built from its domain, verb
    // and payload.
    const OpLogEntry kept = entry;
    connect(discardButton, &QPushButton::clicked, this,
            [this, kept] { fireAndForget(discard(kept), QStringLiteral("discard a failed change")); });
    layout->addWidget(retry, 0, Qt::AlignVCenter);
    layout->addWidget(discardButton, 0, Qt::AlignVCenter);
    // A child created after its parent became visible starts hidden, and rows_ has already been
    // shown by now.
    row->show();
    return row;
}

// The entry is taken by value so it outlives the row. The list can change while the question is
// open, and that may delete the row along with the button's own copy. After the answer only entry
// is used, no member of the widget.
QCoro::Task<void> SyncArea::discard(OpLogEntry entry) {
    const QString what = describe(entry);
    auto asking = confirm(this, QStringLiteral("Discard this change?"),
                          what + QStringLiteral(" will be removed from this computer and the server version kept."),
                          QStringLiteral("Discard"), true);
    if (!co_await asking) co_return;
    // A failure is logged; the row stays until the log itself changes.
    auto discarding = OpLogSync::discardFailed(entry.opId);
    co_await discarding;
}

} // namespace corvela::desk
