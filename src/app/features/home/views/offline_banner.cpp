/*
 * Shows a rounded offline note driven by the connectivity gate. Each report goes to report(),
 * which hides the banner when online; otherwise it shows a text without a count at once and starts
 * readCount, which fills in the number of queued operations later. A ticket raised by each report
 * lets a slow count recognise that it is out of date.
 */
#include "features/home/views/offline_banner.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/network/connectivity_gate.h"
#include "phone_widgets/phone_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace corvela {

namespace {
constexpr char16_t kCloudOff = 0xE2C1;
const QColor kInk{0xB4, 0x53, 0x09};
} // namespace

QString OfflineBanner::textFor(std::optional<qint64> queued) {
    // No count and a count of zero read the same; 1 gives "1 change will sync" and 3 gives "3
    // changes will sync".
    if (!queued || *queued == 0) return QStringLiteral("Offline \u2014 showing saved data");
    return QStringLiteral("Offline \u2014 %1 change%2 will sync").arg(*queued).arg(*queued == 1 ? "" : "s");
}

OfflineBanner::OfflineBanner(QWidget *parent) : QWidget(parent), gate_(new ConnectivityGate(this)) {
    setObjectName(QStringLiteral("offlineBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    auto *icon = new QLabel(glyph(kCloudOff), this);
    icon->setFont(phoneIconFont(20));
    icon->setStyleSheet(QStringLiteral("color: #B45309;"));
    row->addWidget(icon);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("offlineText"));
    label_->setFont(phoneFont(13, 700));
    label_->setWordWrap(true);
    label_->setStyleSheet(QStringLiteral("color: #B45309;"));
    row->addWidget(label_, 1);
    hide();
    gate_->watchOnline(this, [this](bool online) { report(online); });
}

QString OfflineBanner::text() const { return isHidden() ? QString() : label_->text(); }

void OfflineBanner::report(bool online) {
    // Raised for online reports too, so a count still being read cannot land after the connection
    // returns.
    ++ticket_;
    if (online) {
        hide();
        return;
    }
    label_->setText(textFor(std::nullopt));
    show();
    fireAndForget(readCount(this, ticket_), QStringLiteral("offline banner count"));
}

QCoro::Task<void> OfflineBanner::readCount(QPointer<OfflineBanner> self, quint64 ticket) {
    if (!AppData::hasDatabase()) co_return;
    const AppData::Generation started = AppData::generation();
    const qint64 count = co_await AppData::db().opCount();
    // During the wait the banner may be gone, a newer report may have come or the database may
    // have been replaced; the count is then dropped.
    if (!self || self->ticket_ != ticket || !AppData::isCurrent(started)) co_return;
    self->label_->setText(textFor(count));
}

void OfflineBanner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xFF, 0xCC, 0x80), 1));
    p.setBrush(QColor(0xFF, 0xF3, 0xE0));
    // Half a pixel inwards keeps the one-pixel outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

} // namespace corvela
