#include "features/orders/views/order_detail_cards.h"

#include "core/formatters/formatters.h"
#include "features/orders/models/order_item_icon.h"
#include "features/orders/models/status_pill_colors.h"
#include "phone_widgets/initials_avatar.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"
#include "ui/order_status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace corvela::orderDetailCards {

namespace {

constexpr char16_t kReceiptGlyph = 0xE8B0;
constexpr char16_t kGarmentGlyph = 0xF19E;
const QColor kRed{0xBA, 0x1A, 0x1A};
const QColor kGreen{0x1B, 0x7F, 0x3B};

// A tappable area that runs its action on release.
class Tappable : public QWidget {
public:
    Tappable(std::function<void()> onTap, QWidget *parent) : QWidget(parent), onTap_(std::move(onTap)) {
        if (onTap_) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// The progress bar in the status colour over a 12 % track of it.
class ProgressBar : public QWidget {
public:
    ProgressBar(double fraction, QColor color, QWidget *parent) : QWidget(parent), fraction_(fraction), color_(color) {
        setFixedHeight(8);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color_, 0.12));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        p.setBrush(color_);
        p.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), 4, 4);
    }

private:
    double fraction_;
    QColor color_;
};

QWidget *card(QWidget *parent, const QString &name) {
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E6E0D6; border-radius: 18px; }")
                           .arg(name));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    return box;
}

QLabel *text(const QString &value, int size, int weight, QWidget *parent, QColor color = QColor(0x11, 0x18, 0x27)) {
    auto *label = new QLabel(value, parent);
    label->setFont(phoneFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(color.name()));
    return label;
}

QLabel *icon(char16_t code, int size, QColor color, QWidget *parent) {
    auto *label = new QLabel(glyph(code), parent);
    label->setFont(phoneIconFont(size));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(color.name()));
    return label;
}

QHBoxLayout *titleRow(QWidget *box, char16_t code, const QString &title) {
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(icon(code, 20, MainAppColors::of(box).kPrimaryColor(), box));
    row->addWidget(text(title, 16, 800, box), 1);
    return row;
}

void moneyRow(QVBoxLayout *column, QWidget *box, const QString &label, const QString &value, const QString &name,
              QColor color = QColor(0x11, 0x18, 0x27), int weight = 600) {
    auto *row = new QHBoxLayout;
    row->addWidget(text(label, 14, 600, box, kMutedGrey), 1);
    QLabel *amount = text(value, 14, weight, box, color);
    amount->setObjectName(name);
    row->addWidget(amount);
    column->addLayout(row);
}

QWidget *rule(QWidget *parent) {
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: #F1F2F5; border: none;"));
    return line;
}

} // namespace

QString customerLine(const Customer &customer) {
    const QString phone = customer.phone;
    if (customer.tier && !phone.isEmpty()) return *customer.tier + QStringLiteral(" \u2022 ") + phone;
    if (customer.tier) return *customer.tier;
    return phone;
}

QString itemCount(qsizetype count) { return QStringLiteral("%1 item%2").arg(count).arg(count == 1 ? "" : "s"); }

QWidget *header(const Order &order, bool pillReacts, std::function<void()> onPill, std::function<void()> onCustomer,
                QWidget *parent) {
    QWidget *box = card(parent, QStringLiteral("headerCard"));
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    auto *customer = new Tappable(std::move(onCustomer), box);
    customer->setObjectName(QStringLiteral("customerRow"));
    auto *row = new QHBoxLayout(customer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new InitialsAvatar(order.customer->name, 48, customer));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel *name = text(order.customer->name, 17, 800, customer);
    name->setObjectName(QStringLiteral("customerName"));
    names->addWidget(name);
    const QString line = customerLine(order.customer);
    if (!line.isEmpty()) {
        QLabel *sub = text(line, 13, 600, customer, kMutedGrey);
        sub->setObjectName(QStringLiteral("customerLine"));
        names->addWidget(sub);
    }
    row->addLayout(names, 1);
    row->addWidget(icon(phoneGlyphs::kChevronRight, 22, kMutedGrey, customer));
    column->addWidget(customer);

    auto *idRow = new QHBoxLayout;
    QLabel *id = text(order.id + QStringLiteral(" \u00B7 ") + order.date, 13, 600, box, kMutedGrey);
    id->setObjectName(QStringLiteral("orderIdLine"));
    idRow->addWidget(id, 1);
    auto *pillBox = new Tappable(pillReacts ? std::move(onPill) : std::function<void()>(), box);
    pillBox->setObjectName(QStringLiteral("statusPill"));
    auto *pillLayout = new QHBoxLayout(pillBox);
    pillLayout->setContentsMargins(0, 0, 0, 0);
    pillLayout->addWidget(new OrderStatusPill(order.status, pillBox));
    idRow->addWidget(pillBox);
    column->addLayout(idRow);

    if (order.progress) {
        const QColor color = orderStatusColor(order.status);
        auto *progress = new QHBoxLayout;
        progress->setSpacing(10);
        progress->addWidget(text(orderStatusName(order.status), 13, 800, box, color));
        progress->addWidget(new ProgressBar(std::clamp(*order.progress / 100.0, 0.0, 1.0), color, box), 1);
        QLabel *percent = text(QString::number(std::llround(*order.progress)) + QStringLiteral("%"), 13, 800, box);
        percent->setObjectName(QStringLiteral("progressText"));
        progress->addWidget(percent);
        column->addLayout(progress);
    }
    return box;
}

QWidget *items(const Order &order, QWidget *parent) {
    QWidget *box = card(parent, QStringLiteral("itemsCard"));
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    QHBoxLayout *title = titleRow(box, order.items.isEmpty() ? kReceiptGlyph : kGarmentGlyph, QStringLiteral("Order Items"));
    if (!order.items.isEmpty()) {
        QLabel *chip = text(itemCount(order.items.size()), 12, 800, box, MainAppColors::of(parent).kPrimaryColor());
        chip->setObjectName(QStringLiteral("itemCount"));
        title->addWidget(chip);
    }
    column->addLayout(title);
    if (order.items.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->addWidget(icon(kReceiptGlyph, 20, kMutedGrey, box));
        row->addWidget(text(QStringLiteral("No items recorded"), 14, 600, box, kMutedGrey), 1);
        column->addLayout(row);
        return box;
    }
    for (qsizetype i = 0; i < order.items.size(); ++i) {
        const OrderItem &item = order.items.at(i);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        QLabel *picture = icon(char16_t(orderItemIconCodePoint(item.icon)), 20, QColor(0x4B, 0x55, 0x63), box);
        picture->setFixedSize(36, 36);
        picture->setAlignment(Qt::AlignCenter);
        picture->setStyleSheet(QStringLiteral("color: #4B5563; background: #F3F4F6; border-radius: 10px; border: none;"));
        row->addWidget(picture);
        auto *names = new QVBoxLayout;
        names->setSpacing(2);
        names->addWidget(text(item.name, 15, 700, box));
        names->addWidget(text(item.servicesLabel() + QStringLiteral(" \u2022 ") + item.quantityLabel, 12, 600, box,
                              kMutedGrey));
        row->addLayout(names, 1);
        row->addWidget(text(formatAmount(item.price), 14, 800, box));
        column->addLayout(row);
        if (i + 1 < order.items.size()) column->addWidget(rule(box));
    }
    return box;
}

QWidget *pickup(const Order &order, QWidget *parent) {
    if (!order.pickupDate && !order.pickupTimeSlot) return nullptr;
    QWidget *box = card(parent, QStringLiteral("pickupCard"));
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    column->addLayout(titleRow(box, phoneGlyphs::kSchedule, QStringLiteral("Pickup Schedule")));
    const std::pair<const std::optional<QString> *, char16_t> lines[] = {{&order.pickupDate, phoneGlyphs::kCalendar},
                                                                        {&order.pickupTimeSlot, phoneGlyphs::kClock}};
    for (const auto &[value, code] : lines) {
        if (!*value) continue;
        auto *row = new QHBoxLayout;
        row->addWidget(icon(code, 18, kMutedGrey, box));
        row->addWidget(text(**value, 14, 600, box), 1);
        column->addLayout(row);
    }
    return box;
}

QWidget *notes(const Order &order, QWidget *parent) {
    if (!order.notes || order.notes->isEmpty()) return nullptr;
    QWidget *box = card(parent, QStringLiteral("notesCard"));
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    column->addWidget(text(QStringLiteral("Special Instructions"), 16, 800, box));
    QLabel *body = text(*order.notes, 14, 500, box);
    body->setWordWrap(true);
    column->addWidget(body);
    return box;
}

QWidget *summary(const Order &order, bool canRecord, std::function<void()> onRecord, QWidget *parent) {
    QWidget *box = card(parent, QStringLiteral("summaryCard"));
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    if (!order.items.isEmpty()) {
        moneyRow(column, box, QStringLiteral("Subtotal"), formatAmount(order.subtotal()), QStringLiteral("subtotal"));
        if (order.tax() > 0.004)
            moneyRow(column, box, taxLabel(order.taxRate()), formatAmount(order.tax()), QStringLiteral("tax"));
        column->addWidget(rule(box));
    }
    moneyRow(column, box, QStringLiteral("Total"), formatAmount(order.total()), QStringLiteral("total"),
             MainAppColors::of(parent).kPrimaryColor(), 800);
    moneyRow(column, box, QStringLiteral("Paid"), formatAmount(order.amountPaid), QStringLiteral("paid"));
    if (order.balanceDue() >= 0.005)
        moneyRow(column, box, QStringLiteral("Balance due"), formatAmount(order.balanceDue()),
                 QStringLiteral("balanceDue"), kRed, 800);
    else
        moneyRow(column, box, QStringLiteral("Balance due"), QStringLiteral("Paid in full"), QStringLiteral("balanceDue"),
                 kGreen, 800);
    if (!order.isFullyPaid() && canRecord) {
        auto *record = new PhoneButton(QStringLiteral("Record payment"), PhoneButton::Kind::Outlined, box);
        record->setObjectName(QStringLiteral("recordPayment"));
        QObject::connect(record, &QPushButton::clicked, box, [onRecord = std::move(onRecord)] { onRecord(); });
        column->addWidget(record);
    }
    return box;
}

} // namespace corvela::orderDetailCards
