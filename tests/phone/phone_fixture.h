#pragma once

// A phone root in a window of phone size, the navigation log captured, every phone timer
// at a small scale, and the sign-in state signed out before and after each test.

#include "core/async/forgotten_tasks.h"
#include "core/data/app_data.h"
#include "core/data/local_store.h"
#include "core/db/app_database.h"
#include "core/logger/app_logger.h"
#include "core/navigations/route_request.h"
#include "features/auth/data/auth_state.h"
#include "phone_widgets/bottom_sheet.h"
#include "phone_widgets/my_app.h"
#include "phone_widgets/phone_alert_dialog.h"
#include "phone_widgets/snack_bar.h"
#include "phone_widgets/app_transitions.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_platform.h"
#include "phone_widgets/phone_timings.h"
#include "plain_startup.h"
#include "run_task.h"
#include "test_env.h"
#include "ui_test.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QPushButton>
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

// The open phone dialog over window, if any; presses its confirming or its cancel button.
inline bool answerPhoneDialog(QWidget *window, bool confirm) {
    auto *dialog = window->findChild<PhoneAlertDialog *>();
    if (!dialog || !dialog->isVisible()) return false;
    click(confirm ? dialog->confirmButton() : dialog->cancelButton());
    return true;
}

// The open bottom sheet over window, if any.
inline BottomSheet *openSheet(QWidget *window) {
    for (auto *sheet : window->findChildren<BottomSheet *>())
        if (sheet->isVisible()) return sheet;
    return nullptr;
}

// Waits for a snack bar over the root that holds place.
inline SnackBar *waitForSnackBar(QWidget *place, std::chrono::milliseconds timeout = kHangDeadline) {
    SnackBar *bar = nullptr;
    waitUntil([&] { return (bar = SnackBar::current(place)) != nullptr; }, timeout);
    return bar;
}

inline bool pressSnackBarAction(QWidget *place) {
    SnackBar *bar = waitForSnackBar(place);
    if (!bar || !bar->actionButton()) return false;
    click(bar->actionButton());
    return true;
}

// A press, moves in steps and a release, as a finger drags across w.
inline void drag(QWidget *w, QPoint from, QPoint to, int steps = 4) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) QTest::mouseMove(w, from + (to - from) * i / steps);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}
inline void swipe(QWidget *row, int dx) {
    const QPoint from(dx < 0 ? row->width() - 10 : 10, row->height() / 2);
    drag(row, from, from + QPoint(dx, 0));
}
inline void pullDown(QAbstractScrollArea *column, int distance) {
    const QPoint from(column->viewport()->width() / 2, 10);
    drag(column->viewport(), from, from + QPoint(0, distance));
}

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
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), kHangDeadlineMs));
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

// A phone root over a fresh device's default database, as screens read the shop's data
// as they are built.
class PhoneTest : public ::testing::Test, public PhoneFixture {
protected:
    void SetUp() override {
        resetFolders();
        LocalStore::resetForTesting();
        AppData::resetForTesting();
        skipStartupChores();
        runTask(LocalStore::init());
        runTask(AppData::init());
        setUpPhone();
    }
    void TearDown() override {
        tearDownPhone();
        // Screens' fetches still on the wire end before the database closes.
        waitUntil([] { return forgottenTasksRunning() == 0; });
        if (AppData::hasDatabase() && !AppData::db().isClosed()) runTask(AppData::db().close());
        AppData::resetForTesting();
        LocalStore::resetForTesting();
    }
};

} // namespace corvela::test
