// The customer part of the new-order form: the new-customer switch, the chosen
// customer, and the search with its server lookup.
#include "desktop/pages/orders/new_order_form.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/network/api_error.h"
#include "core/formatters/formatters.h"
#include "desktop/controls/auto_suggest_box.h"
#include "desktop/controls/field.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/panel.h"
#include "desktop/controls/person_avatar.h"
#include "desktop/controls/toggle_switch.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/orders/item_line_row.h"
#include "desktop/shell/elided_label.h"
#include "features/customers/data/customer_search.h"
#include "features/orders/data/remote_customers_service.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {

// One factory shared by all forms. The function-local static is created on first use, and the
// returned reference serves both the setter and runSearch. While it is empty, runSearch builds a
// default client.
std::function<ApiClient()> &clientFactory() {
    static std::function<ApiClient()> factory;
    return factory;
}

// Shared in the same way; 350 ms is the pause in typing before the server is asked.
std::chrono::milliseconds &searchDelay() {
    static std::chrono::milliseconds delay{350};
    return delay;
}

} // namespace

// Takes effect for forms that have not searched yet: a form keeps the client it made at its first
// search.
void NewOrderForm::setClientFactory(std::function<ApiClient()> factory) { clientFactory() = std::move(factory); }
// Read each time the timer starts, so a new delay holds from the next edit on.
void NewOrderForm::setSearchDelay(std::chrono::milliseconds delay) { searchDelay() = delay; }

// Stacks the new-customer boxes, the chosen customer and the search in one column. Which of the
// three is visible is left to showCustomerState.
QWidget *NewOrderForm::buildCustomerPanel() {
    newSwitch_ = new ToggleSwitch(QStringLiteral("New customer"));
    newSwitch_->setObjectName(QStringLiteral("new-customer-switch"));
    connect(newSwitch_, &QAbstractButton::toggled, this, &NewOrderForm::setNewCustomer);

    auto *content = new QWidget;
    QVBoxLayout *v = column(content, 0);

    newCustomerBox_ = new QWidget(content);
    auto *boxes = new QHBoxLayout(newCustomerBox_);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(16);
    newName_ = new QLineEdit;
    newName_->setObjectName(QStringLiteral("new-customer-name"));
    connect(newName_, &QLineEdit::textEdited, this, [this](const QString &text) {
        draft_.newName = text;
        refreshSummary();
    });
    newPhone_ = new QLineEdit;
    newPhone_->setObjectName(QStringLiteral("new-customer-phone"));
    newPhone_->setPlaceholderText(QStringLiteral("e.g. 024 123 4567"));
    newPhone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    connect(newPhone_, &QLineEdit::textEdited, this, [this](const QString &text) { draft_.newPhone = text; });
    boxes->addWidget(new Field(QStringLiteral("Name"), newName_), 1);
    boxes->addWidget(new Field(QStringLiteral("Phone (optional)"), newPhone_), 1);
    v->addWidget(newCustomerBox_);

    chosenBox_ = new QWidget(content);
    chosenLayout_ = new QVBoxLayout(chosenBox_);
    chosenLayout_->setContentsMargins(0, 0, 0, 0);
    // Made once and moved into each new chosen row by chooseCustomer; until then it waits in the
    // outer box.
    changeButton_ = new QPushButton(QStringLiteral("Change"), chosenBox_);
    changeButton_->setObjectName(QStringLiteral("change-customer"));
    changeButton_->setAutoDefault(true);
    connect(changeButton_, &QPushButton::clicked, this, &NewOrderForm::clearChosen);
    v->addWidget(chosenBox_);

    searchArea_ = new QWidget(content);
    auto *searchLayout = new QVBoxLayout(searchArea_);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->setSpacing(8);
    search_ = new AutoSuggestBox(searchArea_);
    search_->setObjectName(QStringLiteral("customer-search"));
    search_->setPlaceholderText(QStringLiteral("Search by name or phone"));
    search_->addAction(glyphIcon(glyphs::kSearch, kTextSecondary, 18), QLineEdit::LeadingPosition);
    search_->completer()->popup()->setMaximumHeight(380);
    search_->completer()->setMaxVisibleItems(10);
    search_->setFilter([this](const QString &typed) { return matchingSuggestions(typed); });
    // `textEdited` comes from the user's typing alone, so clearing the box in code asks the server
    // nothing. `textChanged` below also fires for changes made in code, which keeps the no-match
    // line in step after a clear.
    connect(search_, &QLineEdit::textEdited, this, &NewOrderForm::searchRemote);
    connect(search_, &QLineEdit::textChanged, this, &NewOrderForm::updateNoMatch);
    connect(search_, &AutoSuggestBox::suggestionChosen, this, [this](const QString &label) {
        // The box reports a label, not a customer, so the label is looked up again; the first
        // customer that has it is taken.
        for (const Customer &c : suggestions_) {
            if (customerSuggestionLabel(c) != label) continue;
            // A copy, because `suggestions_` can be replaced by arriving results before the timer
            // runs.
            const Customer picked = c;
            // Out of the completer's own handling before the box goes away.
            QTimer::singleShot(0, this, [this, picked] { chooseCustomer(picked); });
            return;
        }
    });
    searchLayout->addWidget(search_);
    noMatch_ = new QWidget(searchArea_);
    noMatch_->setObjectName(QStringLiteral("no-customer-found"));
    auto *noMatchRow = new QHBoxLayout(noMatch_);
    noMatchRow->setContentsMargins(2, 0, 0, 0);
    noMatchRow->setSpacing(8);
    auto *none = new QLabel(QStringLiteral("No customer found."), noMatch_);
    none->setProperty("role", QStringLiteral("secondary"));
    addAsNew_ = new QPushButton(QStringLiteral("Add as new customer"), noMatch_);
    addAsNew_->setObjectName(QStringLiteral("add-as-new-customer"));
    addAsNew_->setProperty("role", QStringLiteral("subtle"));
    addAsNew_->setAutoDefault(true);
    addAsNew_->setCursor(Qt::PointingHandCursor);
    addAsNew_->setStyleSheet(QStringLiteral("QPushButton { text-decoration: underline; }"));
    connect(addAsNew_, &QPushButton::clicked, this, &NewOrderForm::addAsNewCustomer);
    noMatchRow->addWidget(none);
    noMatchRow->addWidget(addAsNew_);
    noMatchRow->addStretch(1);
    noMatch_->hide();
    searchLayout->addWidget(noMatch_);
    v->addWidget(searchArea_);

    return new Panel(QStringLiteral("Customer"), content, newSwitch_);
}

// The three conditions exclude each other, so exactly one part is visible. New customer comes
// first, then a chosen customer, and the search is left when neither applies. Call this after any
// change to those two draft fields.
void NewOrderForm::showCustomerState() {
    newCustomerBox_->setVisible(draft_.newCustomer);
    chosenBox_->setVisible(!draft_.newCustomer && draft_.chosen.has_value());
    searchArea_->setVisible(!draft_.newCustomer && !draft_.chosen);
    refreshSummary();
}

void NewOrderForm::setNewCustomer(bool on) {
    // Ends the circle with the switch: `setChecked` below emits `toggled`, which calls this method
    // again, and by then the draft already holds the new value.
    if (draft_.newCustomer == on) return;
    draft_.newCustomer = on;
    if (newSwitch_->isChecked() != on) newSwitch_->setChecked(on);
    // Switching on drops the chosen customer. Switching off leaves the typed name and phone in the
    // draft, so they are back when the switch is turned on again.
    if (on) draft_.chosen.reset();
    showCustomerState();
    // Focus moves after showCustomerState, when the target box is no longer hidden by the previous
    // state.
    if (on) newName_->setFocus(Qt::OtherFocusReason);
    else search_->setFocus(Qt::OtherFocusReason);
}

void NewOrderForm::chooseCustomer(const Customer &customer) {
    draft_.chosen = customer;
    search_->clear();
    if (chosenRow_) {
        chosenLayout_->removeWidget(chosenRow_);
        // The button must leave the old row first: deleting a widget deletes its children, and the
        // button is used again in the new row.
        changeButton_->setParent(chosenBox_);
        chosenRow_->deleteLater();
    }
    chosenRow_ = new QWidget(chosenBox_);
    auto *row = new QHBoxLayout(chosenRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new PersonAvatar(customer.name, 36, chosenRow_));
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    // However long the name, the row keeps the form's width: the items stay in reach.
    auto *name = new ElidedLabel(chosenRow_);
    name->setObjectName(QStringLiteral("chosen-customer-name"));
    name->setFont(desktopTextStyles().strongBody.font());
    name->setFullText(customer.name);
    text->addWidget(name);
    QStringList facts;
    if (!customer.phone.isEmpty()) facts << customer.phone;
    // A missing, zero or negative balance adds nothing. With neither phone nor debt the detail
    // label is left out altogether.
    if (customer.outstandingBalance.value_or(0) > 0)
        facts << QStringLiteral("owes %1").arg(formatAmount(*customer.outstandingBalance));
    if (!facts.isEmpty()) {
        auto *detail = new QLabel(facts.join(QStringLiteral(" \u00B7 ")), chosenRow_);
        detail->setObjectName(QStringLiteral("chosen-customer-detail"));
        detail->setProperty("role", QStringLiteral("secondary"));
        text->addWidget(detail);
    }
    row->addLayout(text, 1);
    changeButton_->setParent(chosenRow_);
    row->addWidget(changeButton_);
    // Qt hides a widget when its parent changes, so the button has to be shown again.
    changeButton_->show();
    chosenLayout_->addWidget(chosenRow_);
    showCustomerState();
    // The new parent changes the Change button's place in Qt's focus chain, so the Tab order is
    // linked anew.
    relinkTabOrder();
    // On to the items: the keyboard's next step.
    if (!rows_.isEmpty()) rows_.first()->nameBox()->setFocus(Qt::OtherFocusReason);
}

// The old row stays in its hidden box until chooseCustomer replaces it.
void NewOrderForm::clearChosen() {
    draft_.chosen.reset();
    showCustomerState();
    search_->setFocus(Qt::OtherFocusReason);
}

// Carries the search text over, so that it need not be typed twice. It goes to the phone if it
// looks like one, otherwise to the name, and the other field is left as it was.
void NewOrderForm::addAsNewCustomer() {
    const QString typed = search_->text().trimmed();
    if (looksLikePhone(typed)) {
        newPhone_->setText(typed);
        // `setText` does not emit `textEdited`, so the draft has to be written here as well.
        draft_.newPhone = typed;
    } else {
        newName_->setText(typed);
        draft_.newName = typed;
    }
    setNewCustomer(true);
}

// Rebuilds the suggestions from the last server results and the local customers; before the app
// data is initialised, the server results stand alone. `suggestionLabels_` runs parallel to
// `suggestions_`, and matchingSuggestions reads both by one index, so the two must change
// together.
void NewOrderForm::refreshSuggestions() {
    suggestions_ = mergeSuggestions(remoteResults_, AppData::initialised() ? appdata::customers() : QList<Customer>());
    suggestionLabels_.clear();
    suggestionLabels_.reserve(suggestions_.size());
    for (const Customer &c : suggestions_) suggestionLabels_ << customerSuggestionLabel(c);
    // Handed over once both lists are complete, since the box's filter looks into them.
    search_->setSuggestions(suggestionLabels_);
    updateNoMatch();
    // Server results arrive without a keystroke, so the popup has to be opened by hand. This is
    // done only while the user is still in the box, with text typed and no suggestion chosen.
    if (search_->hasFocus() && !search_->text().isEmpty() && !search_->chosen()) {
        search_->completer()->setCompletionPrefix(search_->text());
        search_->completer()->complete();
    }
}

void NewOrderForm::updateNoMatch() {
    const QString typed = search_->text();
    // One match settles the question, so the search stops at the first. Blank text does not count
    // as a failed search.
    noMatch_->setVisible(!typed.trimmed().isEmpty() && matchingSuggestions(typed, 1).isEmpty());
}

QList<qsizetype> NewOrderForm::matchingSuggestions(const QString &typed, qsizetype enough) const {
    // By the label as shown, or by the phone in another of its forms.
    const CustomerQuery query(typed);
    QList<qsizetype> found;
    // The loop ends as soon as `enough` matches are found: 1 stops at the first, while a negative
    // value is never reached and gives them all. The results are indexes into `suggestions_`,
    // valid until the next refresh.
    for (qsizetype i = 0; i < suggestions_.size() && found.size() != enough; ++i)
        if (query.matches(suggestionLabels_[i], suggestions_[i])) found << i;
    return found;
}

void NewOrderForm::searchRemote(const QString &text) {
    // Stopped before the checks below, so shortening the text to one character also cancels a
    // waiting search.
    searchTimer_->stop();
    // Without this, each edit would add another handler and one timeout would run them all. Typing
    // "am" and then "ama" within the delay sends only "ama". It drops every connection of the
    // timer, so nothing else may rely on its signals.
    searchTimer_->disconnect();
    const QString trimmed = text.trimmed();
    // Other users, and texts under two characters, get the suggestions already at hand.
    if (!AppData::isOwner() || trimmed.size() < 2) return;
    connect(searchTimer_, &QTimer::timeout, this, [this, trimmed] {
        fireAndForget(runSearch(QPointer<NewOrderForm>(this), trimmed), QStringLiteral("Searching customers"));
    });
    searchTimer_->start(searchDelay());
}

// Both arguments are held by value because the coroutine outlives the call that started it. The
// guarded pointer turns null when the form is destroyed.
QCoro::Task<void> NewOrderForm::runSearch(QPointer<NewOrderForm> form, QString text) {
    if (!form) co_return;
    // One client for the form's searches, so that closing the form cancels them all.
    if (!form->searchClient_) form->searchClient_ = clientFactory() ? clientFactory()() : ApiClient();
    RemoteCustomersService service(*form->searchClient_);
    QList<Customer> found;
    try {
        auto search = service.search(text);
        found = co_await search;
    } catch (const ApiError &) {
        co_return; // the earlier results stay
    }
    // The form may have been closed during the wait, so it is checked again before its members are
    // touched.
    if (!form) co_return;
    form->remoteResults_ = std::move(found);
    form->refreshSuggestions();
}

} // namespace corvela::desk
