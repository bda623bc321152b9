/*
 * Shows a bell with an unread badge and opens the notifications when clicked. The count comes from
 * a function, either passed in or built around the notification center. rebuild() stores that
 * count, and painting uses the stored number without asking again.
 */
#include "phone_widgets/notification_bell.h"

#include "core/navigations/route_request.h"
#include "features/notifications/data/notification_center.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>
#include <QPointer>

namespace corvela {

namespace {
NotificationCenter *&centerInUse() {
    static NotificationCenter *center = nullptr;
    return center;
}
} // namespace

// A null pointer goes back to the shared instance. Bells already built keep the center they
// started with.
void NotificationBell::useCenter(NotificationCenter *center) { centerInUse() = center; }

NotificationCenter &NotificationBell::center() {
    return centerInUse() ? *centerInUse() : NotificationCenter::instance();
}

NotificationBell::NotificationBell(QWidget *parent, CountSource count) : QAbstractButton(parent), source_(std::move(count)) {
    setObjectName(QStringLiteral("notificationBell"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // Only the default source is connected to a center's changes. With a count function passed in,
    // a later change shows only after someone calls rebuild().
    if (!source_) {
        NotificationCenter *center = &NotificationBell::center();
        // The guard covers a center destroyed before the bell: the count then reads 0 instead of
        // following a dangling pointer.
        QPointer<NotificationCenter> guard(center);
        source_ = [guard] { return guard ? guard->unreadCount() : 0; };
        connect(center, &NotificationCenter::changed, this, &NotificationBell::rebuild);
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (auto *navigator = PhoneNavigator::of(this)) navigator->open(RouteRequests::notifications());
    });
    rebuild();
}

// Zero and below give an empty text, which paintEvent takes as no badge. 99 stays "99" and 100
// becomes "99+", while the tooltip keeps the exact number.
QString NotificationBell::badgeText(int count) {
    if (count <= 0) return {};
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

QString NotificationBell::tooltipFor(int count) {
    if (count == 0) return QStringLiteral("Notifications");
    return QStringLiteral("Notifications, %1 unread").arg(count);
}

void NotificationBell::rebuild() {
    count_ = source_();
    setToolTip(tooltipFor(count_));
    setAccessibleName(tooltipFor(count_));
    update();
}

void NotificationBell::paintEvent(QPaintEvent *) {
    const QColor primary = MainAppColors::of(this).kPrimaryColor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(primary);
    p.setFont(phoneIconFont(24));
    p.drawText(rect(), Qt::AlignCenter, glyph(phoneGlyphs::kBell));
    const QString badge = badgeText(count_);
    if (badge.isEmpty()) return;
    const QFont font = phoneFont(10, 800);
    const int textWidth = QFontMetrics(font).horizontalAdvance(badge);
    // The right edge stays 8 from the widget's edge and the pill grows leftwards. A text 6 wide
    // gives the minimum of 16, a circle at this height; one 18 wide gives 26.
    const QRectF pill(width() - 8 - std::max(16, textWidth + 8), 3, std::max(16, textWidth + 8), 16);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(primary);
    p.drawRoundedRect(pill, 8, 8);
    p.setFont(font);
    p.setPen(ShopAppearance::foreground(primary));
    p.drawText(pill, Qt::AlignCenter, badge);
}

} // namespace corvela
