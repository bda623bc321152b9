#pragma once

#include "phone_widgets/phone_router.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

namespace corvela {

class AuthState;
class AppTransitions;
class PhoneNavigator;
class PhoneRefreshPolicy;
struct LaundryTheme;

// The phone interface's root: the navigator under the shop's theme (the forest palette
// while nobody is signed in), with the shop colours refreshed from the server on every
// change of session, on a return to the foreground and every 30 s in the foreground,
// only in an online session.
class MyApp : public QWidget {
    Q_OBJECT
public:
    struct Options {
        PhoneRouterConfig router;
        AuthState *auth = nullptr;
        std::function<QCoro::Task<void>()> refreshColours;
        std::chrono::milliseconds refreshInterval{30000};
    };
    static const QString kKey; // "phone"
    // Widths up to this many logical pixels are a phone.
    static constexpr int kPhoneMaxWidth = 599;

    explicit MyApp(QWidget *parent = nullptr);
    MyApp(Options options, QWidget *parent = nullptr);
    ~MyApp() override;

    static Options defaultOptions();

    PhoneNavigator *navigator() const { return navigator_; }
    PhoneRefreshPolicy *refreshPolicy() const { return policy_.get(); }
    std::shared_ptr<const LaundryTheme> theme() const { return theme_; }
    AppTransitions *themeFade() const { return fade_; }

public slots:
    // Picks the theme again from the sign-in state and the stored palette.
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Options options_;
    PhoneNavigator *navigator_ = nullptr;
    AppTransitions *fade_ = nullptr;
    std::unique_ptr<PhoneRefreshPolicy> policy_;
    std::shared_ptr<const LaundryTheme> theme_;
};

} // namespace corvela
