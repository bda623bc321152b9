#include "features/orders/views/order_card_list.h"

#include "core/data/app_data.h"
#include "core/formatters/formatters.h"
#include "core/navigations/route_request.h"
#include "features/orders/models/status_pill_colors.h"
#include "features/orders/views/order_list_filter.h"
#include "phone_widgets/detailed_order_card.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

namespace corvela {

namespace {

constexpr int kGapBelow = 12;
constexpr int kPadX = 16;

// Up to two lines of text, the second cut with an ellipsis.
void drawTwoLines(QPainter *p, const QRect &box, const QString &text) {
    const QFontMetrics fm(p->font());
    const int lineHeight = fm.lineSpacing();
    QTextLayout layout(text, p->font());
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return;
    }
    first.setLineWidth(box.width());
    const int cut = first.textLength();
    layout.endLayout();
    if (cut >= text.size()) {
        p->drawText(QRect(box.left(), box.top(), box.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
        return;
    }
    p->drawText(QRect(box.left(), box.top(), box.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                text.left(cut).trimmed());
    p->drawText(QRect(box.left(), box.top() + lineHeight, box.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, box.width()));
}

} // namespace

const QList<Order> &OrderListModel::sourceList() const { return source_ ? *source_ : appdata::orders(); }

void OrderListModel::setRows(std::vector<int> rows, qsizetype listed) {
    beginResetModel();
    rows_ = std::move(rows);
    listed_ = listed < 0 ? sourceList().size() : listed;
    endResetModel();
}

bool OrderListModel::updateRows(std::vector<int> rows, int shift) {
    for (int &r : rows_) r += shift;
    listed_ = sourceList().size();
    // One merge of the two sorted lists gives the runs to remove and to insert, each at
    // its place in the list as the runs before it leave it.
    struct Run {
        std::size_t at;
        std::size_t removed;   // old rows taken out at `at`
        std::size_t from, to;  // or new rows [from, to) put in at `at`
    };
    std::vector<Run> runs;
    for (std::size_t i = 0, j = 0, at = 0; i < rows_.size() || j < rows.size();) {
        if (i < rows_.size() && j < rows.size() && rows_[i] == rows[j]) {
            ++i, ++j, ++at;
        } else if (j == rows.size() || (i < rows_.size() && rows_[i] < rows[j])) {
            const std::size_t start = i;
            while (i < rows_.size() && (j == rows.size() || rows_[i] < rows[j])) ++i;
            runs.push_back({at, i - start, 0, 0});
        } else {
            const std::size_t start = j;
            while (j < rows.size() && (i == rows_.size() || rows[j] < rows_[i])) ++j;
            runs.push_back({at, 0, start, j});
            at += j - start;
        }
    }
    if (runs.empty()) return false;
    // Many scattered runs cost the view more than one reset.
    constexpr std::size_t kMostRuns = 32;
    if (runs.size() > kMostRuns) {
        setRows(std::move(rows));
        return true;
    }
    for (const Run &run : runs) {
        const auto at = rows_.begin() + std::ptrdiff_t(run.at);
        if (run.removed > 0) {
            beginRemoveRows({}, int(run.at), int(run.at + run.removed) - 1);
            rows_.erase(at, at + std::ptrdiff_t(run.removed));
            endRemoveRows();
        } else {
            beginInsertRows({}, int(run.at), int(run.at + run.to - run.from) - 1);
            rows_.insert(at, rows.begin() + std::ptrdiff_t(run.from), rows.begin() + std::ptrdiff_t(run.to));
            endInsertRows();
        }
    }
    return true;
}

void OrderListModel::redrawRows(const std::vector<int> &rows) {
    for (const int r : rows)
        if (r >= 0 && r < int(rows_.size())) emit dataChanged(index(r), index(r));
}

QModelIndex OrderListModel::index(int row, int column, const QModelIndex &parent) const {
    if (row < 0 || column != 0 || parent.isValid() || row >= int(rows_.size())) return {};
    return createIndex(row, column);
}

int OrderListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

const Order *OrderListModel::orderAt(int row) const {
    if (row < 0 || row >= int(rows_.size())) return nullptr;
    const QList<Order> &orders = sourceList();
    // Orders come at the head of the list: until the rows hear of them, each row stands
    // that many places further down. A shorter list lost orders somewhere unknown.
    const qsizetype came = orders.size() - listed_;
    if (came < 0) return nullptr;
    const qsizetype at = rows_[std::size_t(row)] + came;
    return at < orders.size() ? &orders.at(at) : nullptr;
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const {
    const Order *order = orderAt(index.row());
    if (!order) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return order->id;
    return {};
}

QSize OrderCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    return {option.rect.width(), kCardHeight};
}

void OrderCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const auto *model = static_cast<const OrderListModel *>(index.model());
    const Order *order = model->orderAt(index.row());
    if (!order) return;
    const LaundryColors colors = MainAppColors::of(option.widget);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const QRectF card = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5 - kGapBelow);
    p->setPen(QPen(QColor(0xE6, 0xE0, 0xD6), 1));
    p->setBrush(Qt::white);
    p->drawRoundedRect(card, 18, 18);
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(colors.kPrimaryColor(), 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(card.adjusted(1, 1, -1, -1), 17, 17);
    }

    const int left = r.left() + kPadX;
    const int right = r.right() - kPadX;
    int y = r.top() + 14;

    // Status pill on the right of the id.
    const StatusPillColors pill = statusPillColors(order->status);
    const QFont pillFont = phoneFont(12, 600);
    const QString statusName = orderStatusName(order->status);
    const QFontMetrics pfm(pillFont);
    const QRect pillRect(right - (pfm.horizontalAdvance(statusName) + 24) + 1, y, pfm.horizontalAdvance(statusName) + 24,
                         pfm.height() + 12);
    p->setPen(Qt::NoPen);
    p->setBrush(pill.background);
    p->drawRoundedRect(QRectF(pillRect), 8, 8);
    p->setFont(pillFont);
    p->setPen(pill.foreground);
    p->drawText(pillRect, Qt::AlignCenter, statusName);

    p->setFont(phoneFont(12, 600));
    p->setPen(kMutedGrey);
    p->drawText(QRect(left, y, pillRect.left() - left - 8, pillRect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(order->id, Qt::ElideRight, pillRect.left() - left - 8));
    y += pillRect.height() + 8;

    const QString amount = formatAmount(order->amount);
    const QFont amountFont = phoneFont(16, 800);
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount);
    p->setFont(amountFont);
    p->setPen(colors.kTextColor());
    p->drawText(QRect(right - amountWidth, y, amountWidth + 1, QFontMetrics(amountFont).lineSpacing()),
                Qt::AlignRight | Qt::AlignVCenter, amount);
    p->setFont(phoneFont(17, 800));
    const int nameHeight = p->fontMetrics().lineSpacing() * 2 + 2;
    drawTwoLines(p, QRect(left, y, right - amountWidth - 12 - left, nameHeight), order->customer->name);
    y += nameHeight + 8;

    QPen dash(QColor(0xD8, 0xD2, 0xC8), 1, Qt::CustomDashLine);
    dash.setDashPattern({4, 4});
    p->setPen(dash);
    p->drawLine(QPointF(left, y + 0.5), QPointF(right, y + 0.5));
    y += 9;

    p->setFont(phoneFont(13, 600));
    p->setPen(kMutedGrey);
    const int lineHeight = 20;
    p->drawText(QRect(left, y, right - left - 26, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(DetailedOrderCard::summaryLine(*order), Qt::ElideRight, right - left - 26));
    p->setFont(phoneIconFont(16));
    p->setPen(colors.kPrimaryColor());
    p->drawText(QRect(right - 18, y + 1, 18, 18), Qt::AlignCenter, glyph(phoneGlyphs::kNorthEast));
    p->restore();
}

OrderCardList::OrderCardList(QWidget *parent) : QListView(parent), model_(new OrderListModel(this)) {
    setObjectName(QStringLiteral("orderCardList"));
    setModel(model_);
    setItemDelegate(new OrderCardDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    connect(this, &QListView::clicked, this, &OrderCardList::open);
    connect(this, &QListView::activated, this, &OrderCardList::open);
}

void OrderCardList::setRows(std::vector<int> rows, qsizetype listed) {
    const int scrolled = verticalScrollBar()->value();
    model_->setRows(std::move(rows), listed);
    verticalScrollBar()->setValue(scrolled);
}

bool OrderCardList::showEdit(const OrderListIndex &index, const OrderQuery &query, const OrderListEdit &edit) {
    const qsizetype added = edit.added;
    // Edits that leave every changed order on the same side of the filter redraw those
    // rows only; the rows are positions in list order, so membership is a halving.
    const std::vector<int> &shown = model_->rows();
    auto rowOf = [&shown](qsizetype p) {
        const auto row = std::lower_bound(shown.cbegin(), shown.cend(), int(p));
        return row != shown.cend() && *row == int(p) ? int(row - shown.cbegin()) : -1;
    };
    bool same = added == 0;
    for (const qsizetype p : edit.changed) same = same && (rowOf(p) >= 0) == index.matches(int(p), query);
    if (!same) updateRows(index.select(query), int(added));
    std::vector<int> redraw;
    for (const qsizetype p : edit.changed)
        if (const int row = rowOf(p); row >= 0) redraw.push_back(row);
    model_->redrawRows(redraw);
    return !same;
}

void OrderCardList::updateRows(std::vector<int> rows, int shift) {
    if (!std::is_sorted(rows.cbegin(), rows.cend())) {
        setRows(std::move(rows));
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    const int value = bar->value();
    // The first visible card that stays, by the order it shows, and where it stands.
    int anchor = -1;
    int anchorTop = 0;
    if (value > 0) {
        const std::vector<int> &shown = model_->rows();
        for (int r = std::max(0, indexAt(QPoint(1, 0)).row()); r < int(shown.size()); ++r) {
            const QRect rect = visualRect(model_->index(r));
            if (rect.top() >= viewport()->height()) break;
            if (std::binary_search(rows.cbegin(), rows.cend(), shown[std::size_t(r)] + shift)) {
                anchor = shown[std::size_t(r)] + shift;
                anchorTop = rect.top();
                break;
            }
        }
    }
    if (!model_->updateRows(std::move(rows), shift)) return;
    if (anchor < 0) {
        bar->setValue(value);
        return;
    }
    // The range must take the new rows in before the card is put back.
    executeDelayedItemsLayout();
    bar->setValue(value);
    const std::vector<int> &now = model_->rows();
    const auto at = std::lower_bound(now.cbegin(), now.cend(), anchor);
    if (at == now.cend() || *at != anchor) return;
    bar->setValue(value + visualRect(model_->index(int(at - now.cbegin()))).top() - anchorTop);
}

QRect OrderCardList::cardRect(int row) const { return visualRect(model_->index(row)); }

void OrderCardList::open(const QModelIndex &index) {
    const Order *order = model_->orderAt(index.row());
    if (!order) return;
    if (auto *navigator = PhoneNavigator::of(this)) navigator->open(RouteRequests::orderDetails(*order));
}

} // namespace corvela
