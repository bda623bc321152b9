// Built into a test copy of the application library only: points it at the test's shop
// server, and plays one user's visit when the environment asks for it: sign in, make a
// change, then close the window the way a window manager does, or announce the moment
// for the test to send a signal. Progress goes to standard output, one word a line.

#include "core/data/app_data.h"
#include "core/formatters/formatters.h"
#include "core/sync/op_log_sync.h"
#include "core/network/default_server_for_testing.h"
#include "features/auth/data/auth_state.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/models/customer.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>

#include <unistd.h>

namespace corvela {
namespace {

QString env(const char *name) { return qEnvironmentVariable(name); }

void say(const char *word) {
    std::printf("%s\n", word);
    std::fflush(stdout);
}

// Calls step every 100 ms until it answers true.
void every100ms(std::function<bool()> step) {
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(step)] {
        if (step()) timer->deleteLater();
    });
    timer->start();
}

QMainWindow *mainWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<QMainWindow *>(w); window && window->isVisible()) return window;
    return nullptr;
}

// The visible phone and password boxes of either interface's sign-in screen.
bool signInBoxes(QMainWindow *window, QLineEdit *&phone, QLineEdit *&password) {
    phone = password = nullptr;
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        if (!edit->isVisible() || !edit->isEnabled()) continue;
        if (edit->echoMode() == QLineEdit::Password) {
            if (!password) password = edit;
        } else if (!phone) {
            phone = edit;
        }
    }
    return phone && password;
}

void makeChanges(int count) {
    for (int i = 0; i < count; ++i) {
        Customer customer;
        customer.id = newEntityId(QStringLiteral("CUS"));
        customer.name = QStringLiteral("Process Test %1").arg(i + 1);
        customer.phone = QStringLiteral("0244%1").arg(100000 + i);
        AppData::customers().add(customer);
    }
}

void closeWindow() {
    QMainWindow *shown = mainWindow();
    say("CLOSING");
    // What a window manager's close button sends.
    if (shown && shown->windowHandle()) shown->windowHandle()->close();
}

// Closes the window when the test writes a line to standard input.
void closeWhenTold() {
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(input, &QSocketNotifier::activated, input, [input] {
        char bytes[64];
        [[maybe_unused]] const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        input->setEnabled(false);
        closeWindow();
    });
}

void playVisit() {
    const QString scenario = env("CORVELA_PROCESS_SCENARIO");
    if (scenario == QLatin1String("closeWhenSent")) {
        // A returning user: the session is restored, and what was queued goes out.
        every100ms([] {
            if (!authState().isLoggedIn() || OpLogSync::completedRevision() < 1) return false;
            say("SENT");
            closeWindow();
            return true;
        });
        return;
    }
    const QString phoneNumber = env("CORVELA_PROCESS_PHONE");
    const QString secret = env("CORVELA_PROCESS_PASSWORD");
    const int changes = env("CORVELA_PROCESS_CHANGES").toInt();
    every100ms([=] {
        QMainWindow *window = mainWindow();
        QLineEdit *phone = nullptr;
        QLineEdit *password = nullptr;
        if (!window || !signInBoxes(window, phone, password)) return false;
        if (scenario == QLatin1String("closeAtSignIn")) {
            say("CLOSING");
            if (window->windowHandle()) window->windowHandle()->close();
            return true;
        }
        QTest::mouseClick(phone, Qt::LeftButton);
        QTest::keyClicks(phone, phoneNumber);
        QTest::mouseClick(password, Qt::LeftButton);
        QTest::keyClicks(password, secret);
        QTest::keyClick(password, Qt::Key_Return);
        say("SIGNING-IN");
        every100ms([=] {
            if (!authState().isLoggedIn() || !AppData::cacheOwner() || !AppData::initialised()) return false;
            say("SIGNED-IN");
            makeChanges(changes);
            if (scenario == QLatin1String("close")) {
                closeWindow();
            } else if (scenario == QLatin1String("closeWhenTold")) {
                say("WAITING");
                closeWhenTold();
            } else {
                say("WRITING");
            }
            return true;
        });
        return true;
    });
}

struct Setup {
    Setup() {
        const QString server = env("CORVELA_PROCESS_SERVER");
        if (server.isEmpty()) return;
        HttpOptions options;
        options.baseUrl = QUrl(server);
        options.extraCaCertPath = env("CORVELA_PROCESS_CA");
        // A test that must see the end come before any HTTP limit could end a request.
        if (const int limit = env("CORVELA_PROCESS_HTTP_LIMIT_MS").toInt(); limit > 0)
            options.connectTimeout = options.receiveTimeout = options.totalTimeout = std::chrono::milliseconds(limit);
        setDefaultServerForTesting(options);
        if (!env("CORVELA_PROCESS_SCENARIO").isEmpty()) QTimer::singleShot(0, [] { playVisit(); });
    }
};
const Setup setup;

} // namespace
} // namespace corvela
