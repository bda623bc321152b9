/*
 * Draws a row of pills that acts as a single choice and animates each change. A tap and a new
 * selection from the parent both end in the pills' setSelectedState, which moves a mix value
 * between 0 and 1; painting derives the colours, border width and font weight from it. The wheel
 * keeps two selections, the one the parent last passed and the one on show, and only a tap reports
 * to the callback.
 */
#include "phone_widgets/order_status_wheel.h"

#include "features/orders/models/status_pill_colors.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/phone_timings.h"
#include "ui/main_app_colors.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

namespace corvela {

// One pill; its colours move between unselected (0) and selected (1).
class WheelPill : public QAbstractButton {
public:
    WheelPill(std::optional<OrderStatus> status, QWidget *parent) : QAbstractButton(parent), status_(status) {
        setText(status ? orderStatusName(*status) : QStringLiteral("All"));
        setObjectName(QStringLiteral("wheelPill"));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            mix_ = v.toDouble();
            update();
        });
    }
    std::optional<OrderStatus> status() const { return status_; }
    void setSelectedState(bool selected, bool animate) {
        // A repeated state is skipped only while the pill is at rest. During a running animation
        // the call goes on, so one without animation can still jump to the end value.
        if (selected == selected_ && animation_.state() != QAbstractAnimation::Running) return;
        selected_ = selected;
        setChecked(selected);
        animation_.stop();
        if (!animate) {
            mix_ = selected ? 1 : 0;
            update();
            return;
        }
        animation_.setDuration(int(PhoneTimings::current().wheelSelection.count()));
        // Starts from the current mix, not from 0 or 1: a pill deselected at 0.4 fades from 0.4
        // back to 0 without a jump.
        animation_.setStartValue(mix_);
        animation_.setEndValue(selected ? 1.0 : 0.0);
        animation_.start();
    }
    bool selectedState() const { return selected_; }
    QSize sizeHint() const override {
        // Measured at weight 800, heavier than the 500 and 700 used for painting, so the size
        // doesn't depend on the selection. The 32 leaves 16 pixels on either side of the centred
        // text.
        const QFontMetrics fm(phoneFont(13, 800));
        return {fm.horizontalAdvance(text()) + 32, 38};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const LaundryColors colors = MainAppColors::of(this);
        QColor fill, textColor, border;
        double borderWidth;
        if (status_) {
            const StatusPillColors pill = statusPillColors(*status_);
            fill = pill.background;
            textColor = pill.foreground;
            border = orderStatusColor(*status_);
        } else {
            fill = colors.kPrimaryColor();
            textColor = Qt::white;
            border = colors.kPrimaryColor();
        }
        const auto blend = [this](QColor a, QColor b) {
            return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * mix_, a.greenF() + (b.greenF() - a.greenF()) * mix_,
                                    a.blueF() + (b.blueF() - a.blueF()) * mix_, a.alphaF() + (b.alphaF() - a.alphaF()) * mix_);
        };
        // White with zero alpha, since Qt::transparent is black with zero alpha and would darken
        // the colours in between. At mix 0.5 an opaque fill has half its alpha and a tone half-way
        // from white.
        const QColor transparent(255, 255, 255, 0);
        borderWidth = 1.0 + 0.5 * mix_;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(blend(kHairline, border), borderWidth));
        p.setBrush(blend(transparent, fill));
        // The pen is centred on the path, so the box shrinks by half the border, 0.75 on each side
        // at the full width of 1.5. Otherwise the outer half would be clipped.
        const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(blend(kMutedGrey, textColor));
        p.setFont(phoneFont(13, mix_ > 0.5 ? 700 : 500));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    std::optional<OrderStatus> status_;
    bool selected_ = false;
    double mix_ = 0;
    QVariantAnimation animation_;
};

OrderStatusWheel::OrderStatusWheel(std::optional<OrderStatus> selected, Changed onChanged, QWidget *parent)
    : QScrollArea(parent), onChanged_(std::move(onChanged)), input_(selected), shown_(selected) {
    setObjectName(QStringLiteral("orderStatusWheel"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(46);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("wheelRow"));
    row->setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    std::vector<std::optional<OrderStatus>> statuses{std::nullopt};
    for (OrderStatus s : kOrderStatuses) statuses.push_back(s);
    for (const auto &status : statuses) {
        auto *pill = new WheelPill(status, row);
        pill->setSelectedState(status == shown_, false);
        connect(pill, &QAbstractButton::clicked, this, [this, status] { tapped(status); });
        layout->addWidget(pill);
        pills_.push_back(pill);
    }
    layout->addStretch(1);
    setWidget(row);
    viewport()->setAutoFillBackground(false);
    row->setStyleSheet(QStringLiteral("background: transparent;"));
}

void OrderStatusWheel::tapped(std::optional<OrderStatus> status) {
    // input_ stays as it is here. If the parent passed "All" and the user taps another pill, a
    // rebuild that passes "All" again equals input_ and leaves the user's choice standing.
    shown_ = status;
    for (WheelPill *pill : pills_) pill->setSelectedState(pill->status() == status, true);
    // Called last, so that the callback already finds the new choice in shown().
    if (onChanged_) onChanged_(status);
}

void OrderStatusWheel::setSelected(std::optional<OrderStatus> selected) {
    if (selected == input_) return;
    input_ = selected;
    shown_ = selected;
    for (WheelPill *pill : pills_) pill->setSelectedState(pill->status() == selected, true);
}

QList<QWidget *> OrderStatusWheel::pills() const {
    QList<QWidget *> out;
    for (WheelPill *pill : pills_) out << pill;
    return out;
}

} // namespace corvela
