#pragma once

#include <QWidget>

class QLabel;

namespace corvela {

class IconButton;
class MainViewBody;
class NavigationCubit;

// The screen of "/home": the sync engine's last error as a strip across the top, and the
// tabs below it. Each visit starts on the Home tab.
class MainView : public QWidget {
    Q_OBJECT
public:
    explicit MainView(QWidget *parent = nullptr);

    NavigationCubit *cubit() const { return cubit_; }
    MainViewBody *body() const { return body_; }
    QWidget *errorStrip() const { return strip_; }
    QString errorText() const;
    IconButton *dismissButton() const { return dismiss_; }

private:
    void followError();

    NavigationCubit *cubit_;
    QWidget *strip_;
    QLabel *error_;
    IconButton *dismiss_;
    MainViewBody *body_;
};

} // namespace corvela
