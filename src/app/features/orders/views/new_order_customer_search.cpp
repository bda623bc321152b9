/*
 * Draws the customer step of a new order from two sources: the customers held in the app data and
 * the matches last brought by a server search. Typing stores the query, draws at once from what is
 * at hand, then starts a search whose answer draws again. A counter shared by the typing and the
 * search coroutine marks the newest query, so a late answer to an older one is dropped. A change
 * notice from the app data also leads to a redraw, which settles the rows and which message shows.
 * Tapping a card and finishing the quick-create sheet meet in the same step, which opens the items
 * route.
 */
#include "features/orders/views/new_order_customer_search.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/network/api_error.h"
#include "features/customers/data/customer_search.h"
#include "features/customers/views/customer_card_list.h"
#include "features/customers/views/quick_create_customer_sheet.h"
#include "features/customers/views/sheet_parts.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/remote_customers_service.h"
#include "features/orders/views/new_order_stepper.h"
#include "phone_widgets/empty_state_placeholder.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/sub_app_bar.h"
#include "ui/main_app_colors.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvela {

namespace {

using namespace flowGlyphs;

// A static inside a function is built on first use, so the factory can be set at any point of
// start-up; until then it is empty and tests false.
std::function<ApiClient()> &clientFactory() {
    static std::function<ApiClient()> factory;
    return factory;
}

} // namespace

// The factory is read as a search starts, so a change reaches the next search and leaves a running
// one alone. An empty function brings back the default client.
void NewOrderCustomerSearch::setClientFactory(std::function<ApiClient()> factory) {
    clientFactory() = std::move(factory);
}

NewOrderCustomerSearch::NewOrderCustomerSearch(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NewOrderCustomerSearch"));
    setRole(this, "screen");
    const LaundryColors colors = MainAppColors::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SubAppBar(QStringLiteral("Add Order"), this, true));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    body->setSpacing(12);
    column->addLayout(body, 1);
    body->addWidget(new OrderStepper(OrderStep::customer, this));
    auto *heading = sheetTitle(QStringLiteral("New Order"), this);
    heading->setObjectName(QStringLiteral("newOrderHeading"));
    body->addWidget(heading);
    body->addWidget(sheetLine(QStringLiteral("Identify the customer to start a transaction."), this));

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("customerSearch"));
    search_->setPlaceholderText(QStringLiteral("Search name or phone"));
    search_->setAccessibleName(QStringLiteral("Search name or phone"));
    search_->addAction(glyphIcon(kPersonSearch, kMutedGrey), QLineEdit::LeadingPosition);
    body->addWidget(search_);

    create_ = new PhoneButton(QStringLiteral("Create New Customer"), PhoneButton::Kind::Filled, this);
    create_->setObjectName(QStringLiteral("createNewCustomer"));
    create_->setIcon(glyphIcon(kPersonAdd, colors.onPrimary()));
    body->addWidget(create_);

    caption_ = sectionCaption(QStringLiteral("SUGGESTED RESULTS"), this);
    body->addWidget(caption_);
    list_ = new CustomerCardList(CustomerCardList::Look::orderStep, this);
    // The list and the two messages below it share one place in the column; redraw shows exactly
    // one of the three.
    body->addWidget(list_, 1);
    nothingYet_ = new EmptyStatePlaceholder(kCheckCircle, QStringLiteral("No customer selected"),
                                            QStringLiteral("Search by name or phone, or create a new customer (phone optional)."),
                                            this);
    nothingYet_->setObjectName(QStringLiteral("noCustomerSelected"));
    noMatch_ = new EmptyStatePlaceholder(kPersonSearch, QStringLiteral("No matching profile"),
                                         QStringLiteral("No customer matches that name or number. Create a new profile to continue."),
                                         this);
    noMatch_->setObjectName(QStringLiteral("noMatchingProfile"));
    body->addWidget(nothingYet_);
    body->addWidget(noMatch_);
    body->addStretch(0);

    connect(search_, &QLineEdit::textChanged, this, &NewOrderCustomerSearch::onSearchChanged);
    // The search text is read at the click, so the sheet opens with what is typed at that moment.
    connect(create_, &QPushButton::clicked, this, [this] {
        fireAndForget(showQuickCreate(QPointer<NewOrderCustomerSearch>(this), search_->text()),
                      QStringLiteral("Quick customer creation"));
    });
    connect(list_, &CustomerCardList::chosen, this, &NewOrderCustomerSearch::selectCustomer);
    // A wide change draws the rows afresh, one that names customers passes their ids on so that
    // fewer cards are redrawn, and one that touches no customers is ignored.
    connect(AppData::notifier(), &AppDataNotifier::changed, this, [this](const DataChange &change) {
        if (change.other || change.customers.all) {
            redraw();
        } else if (change.anyCustomers()) {
            const QList<QString> named = change.namedCustomers();
            redraw(&named);
        }
    });
    // Must come after the widgets above are made, since it sets several of them; with an empty
    // query it shows the placeholder.
    redraw();
}

// isVisibleTo ignores whether the screen itself is on show, so the answer follows what redraw set
// even before the window appears.
QString NewOrderCustomerSearch::displayState() const {
    if (nothingYet_->isVisibleTo(this)) return QStringLiteral("placeholder");
    return noMatch_->isVisibleTo(this) ? QStringLiteral("noMatch") : QStringLiteral("results");
}

// The query is stored first because redraw reads it from the member. Matches of the previous
// search stay in remote_ until a new answer or a short query replaces them, and are passed on with
// the new query.
void NewOrderCustomerSearch::onSearchChanged(const QString &text) {
    query_ = text;
    redraw();
    fetchRemote(text);
}

// Counts characters after trimming, so " a " is one character and asks nothing, while "an" is
// sent.
void NewOrderCustomerSearch::fetchRemote(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 2) {
        ++counter_; // an answer still on its way belongs to the longer query
        remote_.clear();
        redraw();
        return;
    }
    // Typing "an" and then "ann" may note 1 and 2; when the answer to 1 arrives, counter_ is 2 and
    // that answer is dropped.
    const int noted = ++counter_;
    fireAndForget(search(QPointer<NewOrderCustomerSearch>(this), noted, trimmed), QStringLiteral("Customer search"));
}

// Static, with its arguments held by value, because the screen may be destroyed while the answer
// is awaited; the QPointer then reads null.
QCoro::Task<void> NewOrderCustomerSearch::search(QPointer<NewOrderCustomerSearch> self, int counter, QString text) {
    const AppData::Generation started = AppData::generation();
    QList<Customer> found;
    try {
        RemoteCustomersService service(clientFactory() ? clientFactory()() : ApiClient());
        auto asking = service.search(text);
        found = co_await asking;
    } catch (const ApiError &) {
        // A failed request ends quietly: the rows already on screen stay as they are.
        co_return;
    }
    // The pointer is tested first because counter_ is read through it. The generation noted before
    // the request must still be current, or the answer belongs to app data no longer in use.
    if (!self || self->counter_ != counter || !AppData::isCurrent(started)) co_return;
    self->remote_ = std::move(found);
    self->redraw();
}

void NewOrderCustomerSearch::redraw(const QList<QString> *changedIds) {
    const bool active = !query_.trimmed().isEmpty();
    const QColor border = active ? MainAppColors::of(this).primary() : QColor(0xE6, 0xE0, 0xD6);
    search_->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid %1; padding: 11px 13px; }").arg(border.name()));
    // One typed character colours the border as active but still counts as short, so the
    // placeholder stays until the second.
    const bool shortQuery = query_.trimmed().size() < 2;
    CustomerRows results =
        shortQuery || !AppData::hasDatabase() ? CustomerRows() : customerStepRows(remote_, AppData::customers().customers(), query_);
    // Has to be read before the rows are moved into the list below.
    const bool none = results.isEmpty();
    if (changedIds) list_->updateRows(std::move(results), *changedIds);
    else list_->setRows(std::move(results));
    nothingYet_->setVisible(shortQuery);
    caption_->setVisible(!shortQuery);
    list_->setVisible(!shortQuery && !none);
    noMatch_->setVisible(!shortQuery && none);
}

// Without a navigator around this widget the choice does nothing.
void NewOrderCustomerSearch::selectCustomer(const Customer &customer) {
    if (auto *navigator = PhoneNavigator::of(this)) navigator->open(RouteRequests::newOrderItems(customer));
}

QCoro::Task<void> NewOrderCustomerSearch::showQuickCreate(QPointer<NewOrderCustomerSearch> self, QString query) {
    auto asking = QuickCreateCustomerSheet::open(self, query);
    const std::optional<Customer> customer = co_await asking;
    // No customer comes back when the sheet ends without one, and the screen may have gone
    // meanwhile; in either case no route opens.
    if (customer && self) self->selectCustomer(*customer);
}

} // namespace corvela
