#pragma once

#include "core/network/api_client.h"
#include "features/orders/data/new_order_draft.h"
#include "features/orders/models/order.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace corvela::desk {

class AutoSuggestBox;
class BusyButton;
class DatePicker;
class DesktopPage;
class ElidedLabel;
class InfoBar;
class ItemHeads;
class ItemLineRow;
class NumberBox;
class ToggleSwitch;

// The one-screen form in which the desktop takes an order: customer, item lines with
// their services, pickup, summary and an amount paid now. Ctrl+S saves and Esc cancels
// while the focus is inside it. It emits saved() once per stored order and cancelled()
// when the user gives up; the host closes it on either.
class NewOrderForm : public QWidget {
    Q_OBJECT
public:
    explicit NewOrderForm(QWidget *parent = nullptr);
    ~NewOrderForm() override;

    // Validates and stores the order; does nothing while a save runs.
    void save();
    void cancel();
    bool isSaving() const { return saving_; }
    const NewOrderDraft &draft() const { return draft_; }
    // The error shown in the warning bar, if any.
    std::optional<QString> errorText() const { return error_; }
    // The identifier the next save attempt uses: kept after a failed save whose order
    // did not reach the database, none otherwise.
    const std::optional<QString> &retryOrderId() const { return pendingOrderId_; }

    // Test seams: the HTTP client of the customer search, and its typing pause.
    static void setClientFactory(std::function<ApiClient()> factory);
    static void setSearchDelay(std::chrono::milliseconds delay);
    // The moment the form counts as opened (pickup default) and saves at; none: now.
    static void setClockForTesting(std::function<QDateTime()> now);

signals:
    void saved(const corvela::Order &order);
    void cancelled();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The body of a panel: a column without margins.
    static QVBoxLayout *column(QWidget *content, int spacing);
    QWidget *buildCustomerPanel();
    QWidget *buildItemsPanel();
    QWidget *buildPickupPanel();
    QWidget *buildSummaryPanel();

    void setNewCustomer(bool on);
    void chooseCustomer(const Customer &customer);
    void clearChosen();
    void addAsNewCustomer();
    void showCustomerState();
    void refreshSuggestions();
    void updateNoMatch();
    // The suggestions the typed text finds, as positions in them.
    QList<qsizetype> matchingSuggestions(const QString &typed, qsizetype enough = -1) const;
    void searchRemote(const QString &text);
    static QCoro::Task<void> runSearch(QPointer<NewOrderForm> form, QString text);

    void addLine();
    void removeLine(ItemLineRow *row);
    ItemLineRow *appendRow(const ItemDraft &draft);
    void renumberRows();
    void relinkTabOrder();

    void refreshSummary();
    void setError(std::optional<QString> text);
    void setSaving(bool saving);
    void commitNumberBoxes();
    double taxRate() const;
    static QCoro::Task<void> runSave(QPointer<NewOrderForm> form, Order order, double paid, bool drawCustomerId);
    static QDateTime now();

    NewOrderDraft draft_;
    QList<Customer> remoteResults_;
    std::optional<ApiClient> searchClient_;
    QList<Customer> suggestions_;
    QStringList suggestionLabels_;
    bool saving_ = false;
    std::optional<QString> error_;
    // Kept after a failed save, so a retry cannot store the same order twice.
    std::optional<QString> pendingOrderId_;
    std::optional<QString> pendingCustomerId_;

    DesktopPage *page_ = nullptr;
    QAction *saveCommand_ = nullptr;
    QAction *cancelCommand_ = nullptr;
    InfoBar *warning_ = nullptr;
    ToggleSwitch *newSwitch_ = nullptr;
    QWidget *newCustomerBox_ = nullptr;
    QLineEdit *newName_ = nullptr;
    QLineEdit *newPhone_ = nullptr;
    QWidget *chosenBox_ = nullptr;
    QVBoxLayout *chosenLayout_ = nullptr;
    QWidget *chosenRow_ = nullptr;
    QPushButton *changeButton_ = nullptr;
    QWidget *searchArea_ = nullptr;
    AutoSuggestBox *search_ = nullptr;
    QWidget *noMatch_ = nullptr;
    QPushButton *addAsNew_ = nullptr;
    QTimer *searchTimer_ = nullptr;
    QPushButton *addItem_ = nullptr;
    QVBoxLayout *rowsLayout_ = nullptr;
    QWidget *itemsContent_ = nullptr;
    ItemHeads *heads_ = nullptr;
    bool narrow_ = false;
    QList<ItemLineRow *> rows_;
    DatePicker *pickupDate_ = nullptr;
    QComboBox *timeSlot_ = nullptr;
    QPlainTextEdit *notes_ = nullptr;
    ElidedLabel *summaryCustomer_ = nullptr;
    QLabel *summaryItems_ = nullptr;
    QLabel *summarySubtotal_ = nullptr;
    QWidget *taxRow_ = nullptr;
    QLabel *summaryTaxLabel_ = nullptr;
    QLabel *summaryTax_ = nullptr;
    QLabel *summaryTotal_ = nullptr;
    NumberBox *paidNow_ = nullptr;
    QLabel *paidHelp_ = nullptr;
    BusyButton *saveButton_ = nullptr;
};

} // namespace corvela::desk
