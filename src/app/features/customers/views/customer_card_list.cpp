/*
 * Draws customers as cards in a list view without making a widget for each one. The model holds
 * the rows, the delegate paints a card straight from them, and a click is turned into the chosen
 * signal carrying that customer. New rows come in through setRows, which resets the model, or
 * updateRows, which avoids the reset when the same customers stand in the same order. The look is
 * fixed at construction and decides the avatar and the badge.
 */
#include "features/customers/views/customer_card_list.h"

#include "core/formatters/initials.h"
#include "features/customers/views/sheet_parts.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace corvela {

namespace {

constexpr int kRowHeight = 76;
constexpr int kGap = 8;
const QColor kLightGrey(0xEC, 0xEF, 0xF4);
const QColor kBorder(0xE6, 0xE0, 0xD6);

} // namespace

class CustomerCardList::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override {
        // The cards are painted from the rows themselves, so the model's text only has to give the
        // customer in words, for instance to a screen reader.
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
        const Customer &c = rows.at(index.row());
        return c.phone.isEmpty() ? c.name : c.name + QStringLiteral(", ") + c.phone;
    }
    void replace(CustomerRows list) {
        // The rows may only be swapped between these two calls, which tell the view to drop what
        // it knows about the old ones.
        beginResetModel();
        rows = std::move(list);
        endResetModel();
    }
    CustomerRows rows;
};

class CustomerCardList::Delegate : public QStyledItemDelegate {
public:
    // The list is kept as a pointer because the delegate reads both the rows and the shop's
    // colours through it at paint time.
    Delegate(Look look, CustomerCardList *list) : QStyledItemDelegate(list), look_(look), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        // The gap between cards is part of the row: 76 + 8 gives 84, and paint() leaves the lowest
        // 8 empty. Both must use the same constants.
        return {200, kRowHeight + kGap};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const Customer &c = list_->model_->rows.at(index.row());
        const LaundryColors colors = MainAppColors::of(list_);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The half pixels put the one-pixel border on whole pixels so that it stays sharp. From a
        // row 84 high this leaves a card of 75.
        const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -kGap - 0.5);
        QPainterPath shape;
        shape.addRoundedRect(card, 16, 16);
        p->fillPath(shape, Qt::white);
        p->setPen(QPen(kBorder, 1));
        p->drawPath(shape);

        const QRectF avatar(card.left() + 14, card.center().y() - 22, 44, 44);
        if (look_ == Look::orderStep) {
            const bool tiered = c.tier.has_value();
            p->setPen(Qt::NoPen);
            p->setBrush(tiered ? withAlpha(colors.primary(), 0.10) : kLightGrey);
            p->drawEllipse(avatar);
            p->setFont(phoneIconFont(24));
            p->setPen(tiered ? colors.primary() : kMutedGrey);
            p->drawText(avatar, Qt::AlignCenter, glyph(flowGlyphs::kPerson));
        } else {
            // The tint follows the row's position, not the customer, so a customer who moves by
            // one row changes colour.
            const bool even = index.row() % 2 == 0;
            p->setPen(Qt::NoPen);
            p->setBrush(even ? withAlpha(colors.primary(), 0.10) : kLightGrey);
            p->drawEllipse(avatar);
            p->setFont(phoneFont(16, 700));
            p->setPen(even ? colors.primary() : QColor(0x44, 0x47, 0x4E));
            p->drawText(avatar, Qt::AlignCenter, personInitials(c.name));
        }

        // The right-hand side: a chevron, and the badge or pill beside or above it.
        const QRectF chevron(card.right() - 34, card.center().y() - 12, 24, 24);
        p->setFont(phoneIconFont(22));
        p->setPen(kMutedGrey);
        // The right edge for the name and phone: it starts left of the chevron and moves further
        // left if a badge is drawn.
        double textRight = chevron.left() - 6;
        QString badge;
        QColor badgeFill, badgeText;
        if (look_ == Look::orderStep && c.tier) {
            badge = *c.tier;
            badgeFill = withAlpha(colors.primary(), 0.10);
            badgeText = colors.primary();
        } else if (look_ == Look::directory && c.outstandingBalance.value_or(0) > 0) {
            badge = QStringLiteral("Outstanding");
            badgeFill = QColor(0xFF, 0xDA, 0xD6);
            badgeText = QColor(0x93, 0x00, 0x0A);
        }
        const bool stacked = look_ == Look::directory && !badge.isEmpty();
        // A stacked pill covers 12 to 34 below the card's top. Moved down by 12, the chevron
        // starts at about 37, so the two do not touch. It is drawn here because the icon font is
        // replaced once a badge follows.
        p->drawText(stacked ? chevron.translated(0, 12) : chevron, Qt::AlignCenter, glyph(phoneGlyphs::kChevronRight));
        if (!badge.isEmpty() || (look_ == Look::orderStep && c.tier)) {
            const QFont badgeFont = phoneFont(11, 700);
            // 8 pixels of padding on each side: a text 40 wide gives a pill of 56.
            const int w = QFontMetrics(badgeFont).horizontalAdvance(badge) + 16;
            QRectF pill = stacked ? QRectF(card.right() - 12 - w, card.top() + 12, w, 22)
                                  : QRectF(chevron.left() - 6 - w, card.center().y() - 11, w, 22);
            QPainterPath pillPath;
            pillPath.addRoundedRect(pill, 11, 11);
            p->fillPath(pillPath, badgeFill);
            p->setFont(badgeFont);
            p->setPen(badgeText);
            p->drawText(pill, Qt::AlignCenter, badge);
            textRight = pill.left() - 8;
        }

        const double textLeft = avatar.right() + 14;
        // On a card 350 wide without a badge, the text starts at 72 and ends at 310, leaving 238.
        // Longer names and numbers are elided to that width.
        const QRectF nameRect(textLeft, card.top() + 14, textRight - textLeft, 24);
        const QRectF phoneRect(textLeft, card.top() + 40, textRight - textLeft, 20);
        p->setFont(phoneFont(15, 700));
        p->setPen(colors.kTextColor());
        p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(c.name, Qt::ElideRight, int(nameRect.width())));
        p->setFont(phoneFont(13, 500));
        p->setPen(kMutedGrey);
        p->drawText(phoneRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(c.phone, Qt::ElideRight, int(phoneRect.width())));
        p->restore();
    }

private:
    Look look_;
    CustomerCardList *list_;
};

CustomerCardList::CustomerCardList(Look look, QWidget *parent) : QListView(parent), model_(new Model(this)) {
    setObjectName(QStringLiteral("customerCards"));
    setModel(model_);
    setItemDelegate(new Delegate(look, this));
    // Lets the view measure one row and use its size for all, which holds because sizeHint ignores
    // the index.
    setUniformItemSizes(true);
    // Rows are laid out in batches from the event loop, so a keystroke over a long list
    // does not wait for every row.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The row is checked against the current rows before it is used as an index.
        if (!index.isValid() || index.row() >= model_->rows.size()) return;
        // Its own copy: whoever takes it may give the list new rows.
        const Customer customer = model_->rows.at(index.row());
        emit chosen(customer);
    });
}

void CustomerCardList::setRows(CustomerRows rows) {
    // Read before the reset, which can move the scroll bar. setValue then keeps the value within
    // the bar's range, so a shorter list ends at its last possible position.
    const int scrolled = verticalScrollBar()->value();
    model_->replace(std::move(rows));
    verticalScrollBar()->setValue(scrolled);
}

void CustomerCardList::updateRows(CustomerRows rows, const QList<QString> &changedIds) {
    const CustomerRows &shown = model_->rows;
    // The identifiers are compared position by position and the loop stops at the first
    // difference. Two customers changing places is enough to need a full reset.
    bool same = rows.size() == shown.size();
    for (qsizetype i = 0; same && i < rows.size(); ++i) same = rows.at(i).id == shown.at(i).id;
    if (!same) {
        setRows(std::move(rows));
        return;
    }
    // Assigned without a reset, which is allowed because the row count and the customer at each
    // position are unchanged. `shown` refers to this same member, so the comparison has to be
    // finished by now.
    model_->rows = std::move(rows);
    // A set, so that each row costs one lookup however many identifiers changed.
    const QSet<QString> changed(changedIds.cbegin(), changedIds.cend());
    for (qsizetype i = 0; i < model_->rows.size(); ++i) {
        if (!changed.contains(model_->rows.at(i).id)) continue;
        const QModelIndex at = model_->index(int(i));
        emit model_->dataChanged(at, at);
    }
}

QList<Customer> CustomerCardList::customers() const { return model_->rows.toList(); }

qsizetype CustomerCardList::count() const { return model_->rows.size(); }

QRect CustomerCardList::rowRect(int row) const { return visualRect(model_->index(row)); }

} // namespace corvela
