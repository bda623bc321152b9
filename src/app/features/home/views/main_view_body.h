#pragma once

#include <QPointer>
#include <QWidget>

namespace corvela {

class BottomNavBar;
class NavigationCubit;

// The selected tab's screen with the floating tab bar over its bottom edge. Only the
// selected tab's screen exists: leaving a tab discards it and its state.
class MainViewBody : public QWidget {
    Q_OBJECT
public:
    explicit MainViewBody(QWidget *parent = nullptr);

    QWidget *tabScreen() const { return screen_; }
    BottomNavBar *bar() const { return bar_; }
    // The space the bar covers at the bottom, which scrolling tab bodies leave free.
    static constexpr int kBarReserve = 96;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showTab(int index);
    void place();

    NavigationCubit *cubit_;
    QPointer<QWidget> screen_;
    BottomNavBar *bar_;
};

} // namespace corvela
