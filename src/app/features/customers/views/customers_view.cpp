/*
 * Shows a searchable, filterable list of customers and opens a quick sheet to add one. A new
 * search text or filter runs redraw, which asks shownRows for the rows and swaps between the list
 * and the empty state. Data changes come in through dataChanged, which updates the list in place
 * when only named customers changed and otherwise redraws. Choosing a row opens that customer's
 * profile through the navigator, and the floating add button starts the quick sheet as a coroutine
 * that redraws once the sheet is done.
 */
#include "features/customers/views/customers_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/perms.h"
#include "core/navigations/route_request.h"
#include "features/customers/views/customer_card_list.h"
#include "features/customers/views/quick_create_customer_sheet.h"
#include "features/customers/views/sheet_parts.h"
#include "features/orders/data/drift_customers_repository.h"
#include "phone_widgets/app_drawer.h"
#include "phone_widgets/dashboard_app_bar.h"
#include "phone_widgets/empty_state_placeholder.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_chip.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela {

namespace {
constexpr char16_t kSearchGlyph = 0xE8B6;
constexpr char16_t kGroupOff = 0xE747;
using flowGlyphs::kPersonAdd;
// The order here must follow the enum's numeric values. Pills are created in this order, while
// redraw and filterPill find them by int(filter), so a swapped entry would mark the wrong pill.
constexpr std::array<CustomerFilter, 4> kFilters{CustomerFilter::all, CustomerFilter::outstanding, CustomerFilter::recent,
                                                 CustomerFilter::vip};
// Indexed by int(filter) to build object names such as "filter-all", so a new filter needs an
// entry here as well as in kFilters.
const char *kFilterNames[] = {"all", "outstanding", "recent", "vip"};
} // namespace

CustomersView::CustomersView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CustomersView"));
    setRole(this, "screen");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    DashboardAppBar::Inputs inputs;
    inputs.headline = QStringLiteral("Customers");
    bar_ = new DashboardAppBar(inputs, this);
    connect(bar_, &DashboardAppBar::menuRequested, this, [this] { AppDrawer::openOver(this); });
    column->addWidget(bar_);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 0);
    body->setSpacing(10);
    column->addLayout(body, 1);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("customersSearch"));
    search_->setPlaceholderText(QStringLiteral("Search by name or phone"));
    search_->setAccessibleName(QStringLiteral("Search by name or phone"));
    search_->addAction(glyphIcon(kSearchGlyph, kMutedGrey), QLineEdit::LeadingPosition);
    body->addWidget(search_);

    auto *pillScroll = new QScrollArea(this);
    pillScroll->setFrameShape(QFrame::NoFrame);
    pillScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pillScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pillScroll->setWidgetResizable(true);
    pillScroll->setFixedHeight(46);
    pillScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *pillRow = new QWidget(pillScroll);
    pillRow->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *pillLayout = new QHBoxLayout(pillRow);
    pillLayout->setContentsMargins(0, 2, 0, 2);
    pillLayout->setSpacing(8);
    for (CustomerFilter f : kFilters) {
        auto *pill = new PhoneChip(customerFilterLabel(f), pillRow);
        pill->setObjectName(QStringLiteral("filter-") + QLatin1String(kFilterNames[int(f)]));
        pill->setCheckable(true);
        // A click toggles a checkable pill by itself, so clicking the current filter would uncheck
        // it. The redraw in setFilter checks it again. Setting the check there emits no clicked
        // signal, so this does not loop.
        connect(pill, &QAbstractButton::clicked, this, [this, f] { setFilter(f); });
        pillLayout->addWidget(pill);
        pills_ << pill;
    }
    pillLayout->addStretch(1);
    pillScroll->setWidget(pillRow);
    body->addWidget(pillScroll);

    list_ = new CustomerCardList(CustomerCardList::Look::directory, this);
    body->addWidget(list_, 1);
    empty_ = new EmptyStatePlaceholder(kGroupOff, QStringLiteral("No customers found"),
                                       QStringLiteral("Try a different search or filter to find the customer you're looking for."),
                                       this);
    empty_->setObjectName(QStringLiteral("noCustomersFound"));
    body->addWidget(empty_);
    body->addStretch(0);

    // The button belongs to the view and is in no layout, because it floats over the list.
    // resizeEvent gives it its place.
    add_ = new PhoneButton(QString(), PhoneButton::Kind::Floating, this);
    add_->setObjectName(QStringLiteral("addCustomer"));
    add_->setGlyph(kPersonAdd);
    add_->setAccessibleName(QStringLiteral("Add customer"));
    add_->setToolTip(QStringLiteral("Add customer"));

    // textChanged also fires when code sets the text, so a search filled in by code filters the
    // list too.
    connect(search_, &QLineEdit::textChanged, this, &CustomersView::redraw);
    connect(list_, &CustomerCardList::chosen, this, [this](const Customer &customer) {
        // Without a navigator around this view a tap does nothing.
        if (auto *navigator = PhoneNavigator::of(this)) navigator->open(RouteRequests::customerProfile(customer));
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        fireAndForget(openQuickCreate(QPointer<CustomersView>(this)), QStringLiteral("Quick customer creation"));
    });
    connect(AppData::notifier(), &AppDataNotifier::changed, this, &CustomersView::dataChanged);
    // The first fill comes after the signals are connected and needs every widget above to exist,
    // since redraw touches the pills, list, empty state and button.
    redraw();
}

// Keeps the add button 20 pixels from the right and bottom edges and at least 56 by 56. In a 400
// by 800 view with a size hint of 48 by 40, it becomes 56 by 56 at x 324, y 724.
void CustomersView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const QSize size = add_->sizeHint().expandedTo(QSize(56, 56));
    add_->setGeometry(width() - size.width() - 20, height() - size.height() - 20, size.width(), size.height());
    add_->raise();
}

void CustomersView::setFilter(CustomerFilter filter) {
    filter_ = filter;
    redraw();
}

// With no database open the result is an empty set of rows, so callers show the empty state and
// never reach the repository.
CustomerRows CustomersView::shownRows() const {
    return AppData::hasDatabase() ? customerRows(AppData::customers().customers(), filter_, search_->text())
                                  : CustomerRows();
}

void CustomersView::dataChanged(const DataChange &change) {
    // A change to other data or to all customers can't be narrowed to certain rows, so everything
    // is redrawn, including the add button's permission check.
    if (change.other || change.customers.all) {
        redraw();
    } else if (change.anyCustomers()) {
        CustomerRows shown = shownRows();
        // Read before the rows are moved into the list, because a moved-from container can't be
        // relied on for its size.
        const bool none = shown.isEmpty();
        list_->updateRows(std::move(shown), change.namedCustomers());
        list_->setVisible(!none);
        empty_->setVisible(none);
    }
}

void CustomersView::redraw() {
    for (int i = 0; i < pills_.size(); ++i) pills_[i]->setChecked(i == int(filter_));
    CustomerRows shown = shownRows();
    const bool none = shown.isEmpty();
    list_->setRows(std::move(shown));
    list_->setVisible(!none);
    empty_->setVisible(none);
    add_->setVisible(Perms::writesOrders());
    // isVisible is false until the view itself is on screen, so the call from the constructor
    // skips the raise. resizeEvent raises the button later.
    if (add_->isVisible()) add_->raise();
}

// Static with a QPointer because the view may be destroyed while the sheet is open, so it is
// checked again after the wait. The sheet's answer is not used here; the redraw reads the
// repository afresh.
QCoro::Task<void> CustomersView::openQuickCreate(QPointer<CustomersView> self) {
    auto asking = QuickCreateCustomerSheet::open(self, QString());
    co_await asking;
    if (self) self->redraw();
}

} // namespace corvela
