#pragma once

#include "core/network/api_client.h"
#include "features/orders/models/customer.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace corvela {

class CustomerCardList;
class EmptyStatePlaceholder;
class PhoneButton;

// The first step of a phone order: find the customer, or make one, then go on to the
// items with that customer.
class NewOrderCustomerSearch : public QWidget {
    Q_OBJECT
public:
    explicit NewOrderCustomerSearch(QWidget *parent = nullptr);

    // Where server searches go; the configured server when unset (tests point it elsewhere).
    static void setClientFactory(std::function<ApiClient()> factory);

    QLineEdit *searchField() const { return search_; }
    PhoneButton *createButton() const { return create_; }
    CustomerCardList *results() const { return list_; }
    // Which of the three states shows: "placeholder", "results" or "noMatch".
    QString displayState() const;
    const QList<Customer> &remoteMatches() const { return remote_; }

private:
    void onSearchChanged(const QString &text);
    void fetchRemote(const QString &text);
    // With `changedIds`, only those customers changed: only their cards are drawn again
    // while the same customers show.
    void redraw(const QList<QString> *changedIds = nullptr);
    void selectCustomer(const Customer &customer);
    static QCoro::Task<void> search(QPointer<NewOrderCustomerSearch> self, int counter, QString text);
    static QCoro::Task<void> showQuickCreate(QPointer<NewOrderCustomerSearch> self, QString query);

    QLineEdit *search_;
    PhoneButton *create_;
    QLabel *caption_;
    CustomerCardList *list_;
    EmptyStatePlaceholder *nothingYet_;
    EmptyStatePlaceholder *noMatch_;
    QString query_;
    QList<Customer> remote_;
    int counter_ = 0;
};

} // namespace corvela
