#pragma once

// A phone root in a window of phone size, the navigation log captured, every phone timer
// at a small scale, and the sign-in state signed out before and after each test.

#include "core/logger/app_logger.h"
#include "core/navigations/route_request.h"
#include "features/auth/data/auth_state.h"
#include "phone_widgets/my_app.h"
#include "phone_widgets/page_transition.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_platform.h"
#include "phone_widgets/phone_timings.h"
#include "run_task.h"
#include "ui_test.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace corvela::test {

// The logger's blocks, kept as the lines that carry text.
struct CapturedLog {
    QStringList blocks;
    AppLogger logger{[this](const QString &block) { blocks << block; }, true};
    // The lines that hold this text, framing stripped.
    QStringList navLines() const {
        QStringList out;
        for (const QString &block : blocks)
            for (QString line : block.split(QLatin1Char('\n'))) {
                const qsizetype at = line.indexOf(QStringLiteral("[NAV]"));
                if (at >= 0) out << line.mid(at).trimmed();
            }
        return out;
    }
    QString all() const { return blocks.join(QLatin1Char('\n')); }
};

// Phone sizes the tests run at.
inline const QSize kPhoneSmall{390, 844};
inline const QSize kPhoneWide{599, 844};

// Moves the current pages' transitions to their end.
inline void settleTransitions(PhoneNavigator *navigator) {
    if (navigator && navigator->transition()) navigator->transition()->finishNow();
}

class PhoneFixture {
public:
    void setUpPhone() {
        PhoneTimings::set(PhoneTimings{}.scaled(0.02));
        PhonePlatform::instance().resetForTesting();
        authState().setLoggedIn(false);
    }
    void tearDownPhone() {
        window.reset();
        authState().setLoggedIn(false);
        PhoneTimings::reset();
        PhonePlatform::instance().resetForTesting();
    }

    MyApp::Options appOptions() {
        MyApp::Options o = MyApp::defaultOptions();
        o.router.logger = &log.logger;
        o.refreshColours = [this]() -> QCoro::Task<void> {
            ++colourRefreshes;
            co_return;
        };
        return o;
    }

    // A shown window of this size with a phone root filling it.
    MyApp *openApp(QSize size = kPhoneSmall, std::optional<MyApp::Options> options = std::nullopt) {
        window = std::make_unique<QWidget>();
        window->resize(size);
        app = new MyApp(options ? std::move(*options) : appOptions(), window.get());
        app->setGeometry(window->rect());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return app;
    }

    PhoneNavigator *nav() const { return app->navigator(); }
    QString path() const { return nav()->currentPath(); }

    // Waits for the running transition and the page's own events.
    void settle() {
        waitUntil([this] { return !nav()->transition()->running(); });
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    MyApp *app = nullptr;
    CapturedLog log;
    int colourRefreshes = 0;
};

class PhoneTest : public ::testing::Test, public PhoneFixture {
protected:
    void SetUp() override { setUpPhone(); }
    void TearDown() override { tearDownPhone(); }
};

} // namespace corvela::test
