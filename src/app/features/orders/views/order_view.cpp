/*
 * Builds the orders screen and keeps its list, count label and empty state in step with the data
 * and the user's query. Search field, status wheel and sort menu each write one part of query_ and
 * call refilter(), which asks index_ for the matching rows. Data changes reach changed(), which
 * mends the index or builds it again. The positions in index_ fit only the list it was last given,
 * so it has to be brought up to date before rows are taken from it.
 */
#include "features/orders/views/order_view.h"

#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/data_change.h"
#include "features/home/views/custom_search_field.h"
#include "features/home/views/main_view_body.h"
#include "features/orders/views/order_card_list.h"
#include "phone_widgets/app_drawer.h"
#include "phone_widgets/dashboard_app_bar.h"
#include "phone_widgets/empty_state_placeholder.h"
#include "phone_widgets/order_status_wheel.h"
#include "phone_widgets/phone_style.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace corvela {

namespace {
constexpr char16_t kReceiptGlyph = 0xE8B0;
constexpr char16_t kSwapGlyph = 0xE8D5;
} // namespace

OrderView::OrderView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OrderView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    DashboardAppBar::Inputs inputs;
    inputs.headline = QStringLiteral("Orders");
    bar_ = new DashboardAppBar(inputs, this);
    connect(bar_, &DashboardAppBar::menuRequested, this, [this] { AppDrawer::openOver(this); });
    outer->addWidget(bar_);

    auto *content = new QWidget(this);
    content->setMaximumWidth(720);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(12);
    // Both this callback and the wheel's end in refilter(), which writes to count_, sortChip_,
    // list_ and body_. Those are created further down, so neither callback may run before then.
    search_ = new CustomSearchField(QStringLiteral("Search by name, phone or order id"), [this](const QString &text) {
        query_.search = text;
        refilter();
    });
    column->addWidget(search_);
    wheel_ = new OrderStatusWheel(std::nullopt, [this](std::optional<OrderStatus> status) {
        query_.status = status;
        refilter();
    });
    column->addWidget(wheel_);

    auto *summary = new QHBoxLayout;
    count_ = new QLabel(content);
    count_->setObjectName(QStringLiteral("orderCount"));
    count_->setFont(phoneFont(13, 700));
    count_->setStyleSheet(QStringLiteral("color: #716F65;"));
    summary->addWidget(count_, 1);
    sortChip_ = new QPushButton(content);
    sortChip_->setObjectName(QStringLiteral("sortChip"));
    sortChip_->setCursor(Qt::PointingHandCursor);
    sortChip_->setFont(phoneFont(13, 700));
    sortChip_->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #E6E0D6; border-radius: 14px; "
                                            "padding: 5px 12px; background: white; color: #111827; }"));
    sortChip_->setIcon(glyphIcon(kSwapGlyph, kMutedGrey, 16));
    sortMenu_ = new QMenu(sortChip_);
    sortMenu_->setObjectName(QStringLiteral("sortMenu"));
    // The group is exclusive by default, so checking one sort clears the mark on the one before.
    auto *group = new QActionGroup(sortMenu_);
    for (OrderSort sort : kOrderSorts) {
        QAction *action = sortMenu_->addAction(orderSortLabel(sort));
        action->setCheckable(true);
        action->setChecked(sort == query_.sort);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, sort] { setSort(sort); });
    }
    connect(sortChip_, &QPushButton::clicked, this,
            [this] {
                // Lines up the menu's right edge with the chip's: for a chip 120 wide and a menu
                // of 180 the offset is -60. popup() returns at once, and the choice arrives
                // through the actions' triggered signal.
                sortMenu_->popup(sortChip_->mapToGlobal(
                    QPoint(sortChip_->width() - sortMenu_->sizeHint().width(), sortChip_->height())));
            });
    summary->addWidget(sortChip_);
    column->addLayout(summary);

    auto *bodyBox = new QWidget(content);
    body_ = new QStackedLayout(bodyBox);
    list_ = new OrderCardList(bodyBox);
    list_->setBottomReserve(MainViewBody::kBarReserve);
    // The order of the two addWidget() calls on body_ matters: the list becomes page 0 and the
    // empty state page 1, the numbers showsEmpty(), changed() and refilter() use.
    body_->addWidget(list_);
    auto *emptyBox = new QWidget(bodyBox);
    auto *emptyColumn = new QVBoxLayout(emptyBox);
    emptyColumn->setContentsMargins(0, 8, 0, 0);
    empty_ = new EmptyStatePlaceholder(kReceiptGlyph, QStringLiteral("No orders found"),
                                       QStringLiteral("Try a different search or filter to find what you're looking for."),
                                       emptyBox);
    emptyColumn->addWidget(empty_);
    emptyColumn->addStretch(1);
    body_->addWidget(emptyBox);
    column->addWidget(bodyBox, 1);

    auto *centre = new QHBoxLayout;
    centre->addWidget(content, 1);
    outer->addLayout(centre, 1);

    connect(AppData::notifier(), &AppDataNotifier::changed, this, &OrderView::changed);
    // Fills the screen for the first time; it needs the widgets above, so it comes last.
    dataChanged();
}

QString OrderView::countText() const { return count_->text(); }

bool OrderView::showsEmpty() const { return body_->currentIndex() == 1; }

void OrderView::dataChanged() {
    index_ = OrderListIndex(appdata::orders());
    bar_->rebuild();
    refilter();
}

void OrderView::changed(const DataChange &change) {
    if (change.other) bar_->rebuild();
    if (!change.anyOrders()) return;
    const QList<Order> &orders = appdata::orders();
    // index_ still has its size from before the change, and orderListEdit() works out the number
    // of new orders from it, so this has to come before mend().
    const std::optional<OrderListEdit> edit = orderListEdit(change, orders, index_.size());
    if (!edit || !index_.mend(orders, edit->added, edit->changed)) {
        index_ = OrderListIndex(orders);
        refilter();
        return;
    }
    // Newest first, the rows are in the list's order: the list is told what came, went or
    // changed, and keeps the rest (a reset lays out every card again).
    if (query_.sort != OrderSort::newest) {
        // In another sort an edited order can move anywhere, so the mended index gives the whole
        // row order anew.
        refilter();
        return;
    }
    list_->showEdit(index_, query_, *edit);
    // Read after showEdit(), since the count has to be that of the rows with the edit taken in.
    const qsizetype visible = list_->orders()->rowCount();
    count_->setText(orderCountText(orders.size(), index_.ready(), query_, visible));
    body_->setCurrentIndex(visible == 0 ? 1 : 0);
}

void OrderView::setSort(OrderSort sort) {
    // The index holds the sort orders already, so only the rows are selected again.
    query_.sort = sort;
    refilter();
}

void OrderView::refilter() {
    std::vector<int> rows = index_.select(query_);
    // Taken here because rows is moved from below.
    const qsizetype visible = qsizetype(rows.size());
    count_->setText(orderCountText(appdata::orders().size(), index_.ready(), query_, visible));
    sortChip_->setText(orderSortLabel(query_.sort));
    // The index may not have heard of orders added in this turn yet.
    list_->setRows(std::move(rows), index_.size());
    body_->setCurrentIndex(visible == 0 ? 1 : 0);
}

} // namespace corvela
