#pragma once

#include <QWidget>

#include <vector>

namespace corvela {

class NavigationCubit;

// The floating tab bar of the home shell: Home, Orders, Customers, the selected one a
// pill in the shop's highlight colour on the secondary colour.
class BottomNavBar : public QWidget {
    Q_OBJECT
public:
    explicit BottomNavBar(QWidget *parent = nullptr);

    static QStringList labels();
    QWidget *button(int index) const { return buttons_.at(std::size_t(index)); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NavigationCubit *cubit_;
    std::vector<QWidget *> buttons_;
};

} // namespace corvela
