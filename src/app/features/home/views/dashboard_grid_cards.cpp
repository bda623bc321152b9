/*
 * Reduces a snapshot or the local orders to four figures and paints them by hand as one card.
 * setInputs is the way in: it chooses between skeleton and figures, stores the result and asks for
 * a repaint. Painting and tapping then work from that stored state and share amountRect and
 * counterRect, so moving a rectangle moves its tap area too. While the skeleton shows, the shimmer
 * child covers the card, nothing is painted beneath it and taps do nothing.
 */
#include "features/home/views/dashboard_grid_cards.h"

#include "core/data/app_data.h"
#include "core/formatters/formatters.h"
#include "core/navigations/route_request.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"
#include "ui/shimmer.h"
#include "ui/skeleton_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace corvela {

namespace {

constexpr int kPad = 20;

qint64 localCount(const QList<Order> &orders, OrderStatus status) {
    return std::count_if(orders.cbegin(), orders.cend(), [status](const Order &o) { return o.status == status; });
}

// A status absent from the snapshot gives nullopt, which is different from a stored zero: only the
// absent one falls back to the local count.
std::optional<qint64> snapshotCount(const DashboardSnapshot &snapshot, OrderStatus status) {
    const auto it = snapshot.statusCounts.find(status);
    if (it == snapshot.statusCounts.end()) return std::nullopt;
    return it->second;
}

// The order Orders, Pending, Delivered is shared with the numbers in paintEvent, the statuses in
// mouseReleaseEvent and the index of counterRect; change them together.
const QStringList &counterLabels() {
    static const QStringList labels{QStringLiteral("Orders"), QStringLiteral("Pending"), QStringLiteral("Delivered")};
    return labels;
}

} // namespace

DashboardFigures DashboardGridCards::figures(const std::optional<DashboardSnapshot> &snapshot,
                                              const QList<Order> &orders) {
    DashboardFigures f;
    if (snapshot) {
        f.revenue = snapshot->summary.totalRevenue;
        f.orders = snapshot->summary.orderVolume;
        // Pending and delivered fall back separately. If the snapshot has 7 delivered and no
        // pending entry, and two local orders are pending, the card shows 7 and 2.
        f.pending = snapshotCount(*snapshot, OrderStatus::Pending).value_or(localCount(orders, OrderStatus::Pending));
        f.delivered =
            snapshotCount(*snapshot, OrderStatus::Delivered).value_or(localCount(orders, OrderStatus::Delivered));
        return f;
    }
    // Without a snapshot only delivered orders count as revenue, while the order count takes them
    // all. Delivered orders of 30 and 20 plus a pending one of 15 give revenue 50, orders 3,
    // pending 1, delivered 2.
    for (const Order &o : orders)
        if (o.status == OrderStatus::Delivered) f.revenue += o.amount;
    f.orders = orders.size();
    f.pending = localCount(orders, OrderStatus::Pending);
    f.delivered = localCount(orders, OrderStatus::Delivered);
    return f;
}

DashboardGridCards::DashboardGridCards(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardGridCards"));
    setFixedHeight(210);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Height and radius match the painted card, so nothing jumps when the figures replace the
    // skeleton.
    auto *box = new SkeletonBox(std::nullopt, 210, 24);
    shimmer_ = new Shimmer(box, this);
    shimmer_->hide();
}

void DashboardGridCards::setInputs(const std::optional<DashboardSnapshot> &snapshot, bool loading) {
    // A refresh with a snapshot already at hand keeps the figures on screen. If loading ends
    // without a snapshot, the skeleton goes too and the local orders supply the figures.
    skeleton_ = loading && !snapshot;
    shimmer_->setVisible(skeleton_);
    if (!skeleton_) figures_ = figures(snapshot, appdata::orders());
    setCursor(skeleton_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

bool DashboardGridCards::showsSkeleton() const { return skeleton_; }

QString DashboardGridCards::revenueText() const { return formatAmount(figures_.revenue); }

QRect DashboardGridCards::amountRect() const { return {kPad, 42, width() - 2 * kPad, 48}; }

QRect DashboardGridCards::counterRect(int index) const {
    // Integer division may leave up to 2 pixels unused on the right. At width 360 each counter is
    // 106 wide, and they start at 20, 126 and 232.
    const int w = (width() - 2 * kPad) / 3;
    return {kPad + index * w, 124, w, 70};
}

// The shimmer is in no layout, so it has to be sized by hand.
void DashboardGridCards::resizeEvent(QResizeEvent *) { shimmer_->setGeometry(rect()); }

void DashboardGridCards::paintEvent(QPaintEvent *) {
    if (skeleton_) return;
    const LaundryColors colors = MainAppColors::of(this);
    const QColor fill = colors.secondary();
    const QColor ink = ShopAppearance::foreground(fill);
    const QColor highlight = colors.kTertiaryColor();
    // The pending number takes the highlight colour only if its contrast with the fill is at least
    // 4.5; otherwise it uses the same ink as the other numbers.
    const QColor pendingInk = ShopAppearance::contrast(highlight, fill) >= 4.5 ? highlight : ink;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 24, 24);

    QColor soft = ink;
    soft.setAlphaF(0.72);
    p.setPen(soft);
    p.setFont(phoneFont(12, 800));
    p.drawText(QRect(kPad, 18, width() - 2 * kPad, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("REVENUE"));
    p.setPen(ink);
    QFont amount = phoneFont(34, 800);
    const QString text = revenueText();
    // Shrinks the amount 2 pixels at a time until it fits its rectangle, and stops at 16 even if
    // it is still too wide.
    while (amount.pixelSize() > 16 && QFontMetrics(amount).horizontalAdvance(text) > amountRect().width())
        amount.setPixelSize(amount.pixelSize() - 2);
    p.setFont(amount);
    p.drawText(amountRect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.setPen(soft);
    p.setFont(phoneFont(11, 700));
    p.drawText(QRect(kPad, 92, width() - 2 * kPad, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("YOUR SHOP / ALL TIME"));
    QColor rule = ink;
    rule.setAlphaF(0.18);
    p.setPen(QPen(rule, 1));
    // The .5 centres the 1-pixel rule on a pixel row, which keeps it from blurring over two rows.
    p.drawLine(QPointF(kPad, 116.5), QPointF(width() - kPad, 116.5));

    const qint64 numbers[] = {figures_.orders, figures_.pending, figures_.delivered};
    for (int i = 0; i < 3; ++i) {
        const QRect r = counterRect(i);
        p.setPen(i == 1 ? pendingInk : ink);
        p.setFont(phoneFont(26, 800));
        p.drawText(QRect(r.left(), r.top(), r.width(), 38), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(numbers[i]));
        p.setPen(soft);
        p.setFont(phoneFont(12, 700));
        p.drawText(QRect(r.left(), r.top() + 40, r.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                   counterLabels().at(i));
    }
}

void DashboardGridCards::mouseReleaseEvent(QMouseEvent *event) {
    if (skeleton_ || event->button() != Qt::LeftButton) return;
    auto *navigator = PhoneNavigator::of(this);
    if (!navigator) return;
    const QPoint at = event->position().toPoint();
    if (amountRect().contains(at)) {
        navigator->open(RouteRequests::analytics());
        return;
    }
    // nullopt stands for the Orders counter and opens the list without a status filter.
    const std::optional<OrderStatus> statuses[] = {std::nullopt, OrderStatus::Pending, OrderStatus::Delivered};
    for (int i = 0; i < 3; ++i)
        if (counterRect(i).contains(at)) {
            navigator->open(RouteRequests::allOrders(statuses[i]));
            return;
        }
}

} // namespace corvela
