#pragma once

#include "features/auth/views/onboarding_stepper.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace corvela {
class IconButton;
class PhoneNavigator;
} // namespace corvela

namespace corvela::auth {

// The frame of the sign-in and sign-up screens: a white, scrollable page with one
// centred column at most 420 wide, and a back button while there is a screen to go
// back to.
class AuthPage : public QWidget {
    Q_OBJECT
public:
    explicit AuthPage(const QString &name, QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return scroll_; }
    IconButton *backButton() const { return back_; }

protected:
    QVBoxLayout *column() const { return column_; }
    // A sign-up step's top: the progress row, then the title and subtitle.
    void addStepTop(OnboardingStep step, const QString &title, const QString &subtitle);
    PhoneNavigator *navigator() const;
    // Whether the screen is the one its navigator shows (a page on its own counts).
    bool isShownPage() const;
    void showEvent(QShowEvent *event) override;

private:
    QScrollArea *scroll_;
    IconButton *back_;
    QVBoxLayout *column_;
};

} // namespace corvela::auth
