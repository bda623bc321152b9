#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;

namespace corvela {

// The white rounded search box of the order and staff lists. It calls the change action
// with the whole text after every edit; any debounce is the caller's.
class CustomSearchField : public QWidget {
    Q_OBJECT
public:
    CustomSearchField(const QString &hint, std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);

    QLineEdit *edit() const { return edit_; }
    QSize sizeHint() const override { return {320, 52}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *edit_;
};

} // namespace corvela
