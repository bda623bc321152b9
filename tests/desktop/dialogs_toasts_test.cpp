/*
 * Tests confirmation dialogs, the content dialog and toasts in a real shown window. Dialog tests
 * start a task, wait for the dialog, act on it as a user would, and then read the answer through
 * runTask. Toast tests turn on ToastTimings, a scale shared by all toasts: it shortens or
 * stretches the delay, the time shown and the fade, and has to be back at 1.0 when a test ends. At
 * scale 1.0 these last 250 ms, 3 s and 250 ms.
 */
#include "desktop_fixture.h"
#include "run_task.h"
#include "ui_test.h"

#include "desktop/controls/confirm.h"
#include "desktop/controls/content_dialog.h"
#include "desktop/controls/info_bar.h"
#include "desktop/controls/toast.h"

#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

namespace corvela::test {
namespace {

using namespace desk;

// The base fixture only builds the window; it is shown here because modality, focus and dimming
// need a visible one.
class DialogTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        show();
    }
    // Returns the task without awaiting it, so the test can handle the open dialog before
    // collecting the answer with runTask.
    QCoro::Task<bool> ask(bool destructive = false) {
        return confirm(window_.get(), QStringLiteral("Delete order?"), QStringLiteral("This cannot be undone."),
                       QStringLiteral("Delete"), destructive);
    }
};

TEST_F(DialogTest, ConfirmIsTrueOnlyThroughItsPrimaryButton) {
    struct Way {
        const char *name;
        std::function<void()> close;
        bool expected;
    };
    // The actions are stored as functions because each one may run only after its own dialog has
    // opened.
    const Way ways[] = {
        {"primary button", [] { ASSERT_TRUE(answerDialog(QStringLiteral("Delete"))); }, true},
        {"Cancel", [] { ASSERT_TRUE(answerDialog(QStringLiteral("Cancel"))); }, false},
        {"Esc", [] { pressKeyOnFocus(Qt::Key_Escape); }, false},
        {"Enter", [] { pressKeyOnFocus(Qt::Key_Return); }, true}, // the default button
        {"closed by code", [] { openDialog()->close(); }, false},
    };
    for (const Way &way : ways) {
        auto task = ask();
        ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; })) << way.name;
        // QPointer turns null when the dialog is deleted, so the deletion can be seen without
        // touching a dead object.
        QPointer<QDialog> dialog = openDialog();
        EXPECT_LE(dialog->width(), 368);
        way.close();
        EXPECT_EQ(runTask(std::move(task)), way.expected) << way.name;
        // Waiting also keeps the next round from finding this round's dialog.
        ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); })) << way.name; // it deletes itself
    }
}

TEST_F(DialogTest, ClickOutsideDoesNotCloseAndTheWindowIsDimmedAndBlocked) {
    int shortcutHits = 0;
    // The shortcut belongs to the window behind, so a count of zero shows that the dialog blocks
    // its keys as well as its mouse clicks.
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), window_.get());
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++shortcutHits; });
    auto task = ask();
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    EXPECT_TRUE(findByName(window_.get(), QStringLiteral("dialogScrim")));
    // A point near the window's corner, outside the dialog.
    click(window_.get(), QPoint(5, 5));
    QTest::keyClick(window_.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(openDialog());
    EXPECT_EQ(shortcutHits, 0);
    ASSERT_TRUE(answerDialog(QStringLiteral("Cancel")));
    EXPECT_FALSE(runTask(std::move(task)));
    // Waited for rather than checked at once, since the scrim may go a little after the answer
    // arrives.
    EXPECT_TRUE(waitUntil([&] { return !findByName(window_.get(), QStringLiteral("dialogScrim")); }));
}

TEST_F(DialogTest, DestructiveConfirmButtonIsRed) {
    for (const bool destructive : {true, false}) {
        auto task = ask(destructive);
        ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
        auto *accept = findByName<QPushButton>(openDialog(), QStringLiteral("confirmAccept"));
        ASSERT_TRUE(accept);
        accept->clearFocus(); // sample the fill, not a focus ring
        const QImage img = accept->grab().toImage();
        const QColor fill = img.pixelColor(12, img.height() / 2);
        // An exact comparison: without the destructive flag, the fill is the default appearance's
        // primary colour.
        EXPECT_EQ(fill, destructive ? QColor(0xBA, 0x1A, 0x1A) : QColor(0xB8, 0x4E, 0x2F)) << destructive;
        QPointer<QDialog> dialog = openDialog();
        ASSERT_TRUE(answerDialog(QStringLiteral("Cancel")));
        EXPECT_FALSE(runTask(std::move(task)));
        ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    }
}

// Windows and overlays made after the window is shown still draw in the theme's font.
TEST_F(DialogTest, LateWidgetsUseTheThemeFont) {
    // At this scale the toast stays for about 30 ms, so its font is read before the dialog is
    // opened.
    ToastTimings::setScale(0.01);
    showToast(window_.get(), QStringLiteral("Saved."));
    QWidget *toast = waitForToast(window_.get());
    ASSERT_TRUE(toast);
    // QFontInfo reports the font really used, so a missing Manrope that Qt replaces with another
    // family fails here, where QFont::family() would still give the requested name.
    EXPECT_EQ(QFontInfo(findByName(toast, QStringLiteral("infoBarMessage"))->font()).family(), QStringLiteral("Manrope"));
    auto task = ask();
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    auto *cancel = findByName<QPushButton>(openDialog(), QStringLiteral("confirmCancel"));
    EXPECT_EQ(QFontInfo(cancel->font()).family(), QStringLiteral("Manrope"));
    EXPECT_EQ(QFontInfo(findByName(openDialog(), QStringLiteral("dialogMessage"))->font()).family(),
              QStringLiteral("Manrope"));
    pressKeyOnFocus(Qt::Key_Escape);
    EXPECT_FALSE(runTask(std::move(task)));
    // The scale outlives the test, and DialogTest has no TearDown to reset it.
    ToastTimings::setScale(1.0);
}

TEST_F(DialogTest, TabStaysInsideTheDialog) {
    auto task = ask();
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    QDialog *dialog = openDialog();
    dialog->activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so the Tab
    // presses wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, kHangDeadlineMs));
    // Four presses are more than the two buttons, so focus has to wrap round if those are its only
    // stops.
    for (int i = 0; i < 4; ++i) {
        pressKeyOnFocus(Qt::Key_Tab);
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->window(), dialog);
    }
    pressKeyOnFocus(Qt::Key_Escape);
    EXPECT_FALSE(runTask(std::move(task)));
}

TEST_F(DialogTest, WarningBarShowsOneMessageAtATime) {
    auto *dialog = new ContentDialog(window_.get(), QStringLiteral("Record payment"));
    dialog->addButton(QStringLiteral("Cancel"), QDialog::Rejected);
    // run() opens the dialog and hands back a waiting task; the warnings are set while it is open.
    auto task = dialog->run();
    dialog->showWarning(QStringLiteral("Enter an amount."));
    dialog->showWarning(QStringLiteral("Amount is more than the balance."));
    EXPECT_EQ(dialog->findChildren<InfoBar *>().size(), 1);
    EXPECT_EQ(dialog->warningBar()->message(), QStringLiteral("Amount is more than the balance."));
    // An empty message hides the bar but keeps it, which is why warningBar() can still be used on
    // the next line.
    dialog->showWarning({});
    EXPECT_FALSE(dialog->warningBar()->isVisible());
    dialog->reject();
    EXPECT_EQ(runTask(std::move(task)), int(QDialog::Rejected));
}

// Deleting the dialog while its task waits must still end the task, with the same result as a
// cancel, instead of leaving the caller suspended.
TEST_F(DialogTest, DestroyedDialogYieldsRejected) {
    auto *dialog = new ContentDialog(window_.get(), QStringLiteral("Gone"));
    auto task = dialog->run();
    delete dialog;
    EXPECT_EQ(runTask(std::move(task)), int(QDialog::Rejected));
}

class ToastTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        ToastTimings::setScale(0.02); // 5 ms delay, 60 ms shown, 5 ms fade
        show();
    }
    void TearDown() override { ToastTimings::setScale(1.0); }

    // Hidden toasts are included, so one still waiting out its delay counts from the moment
    // showToast returns.
    QList<InfoBar *> toasts() const { return window_->findChildren<InfoBar *>(QStringLiteral("toast")); }
};

TEST_F(ToastTest, TitlesBySeverity) {
    struct Row {
        ToastSeverity severity;
        std::optional<QString> title;
        const char *shown;
    };
    // Without a title, the severity supplies one; a given title wins over it.
    const Row rows[] = {
        {ToastSeverity::Info, std::nullopt, "Note"},
        {ToastSeverity::Warning, std::nullopt, "Check this"},
        {ToastSeverity::Error, std::nullopt, "Something went wrong"},
        {ToastSeverity::Success, std::nullopt, "Done"},
        {ToastSeverity::Error, QStringLiteral("Could not save"), "Could not save"},
    };
    for (const Row &r : rows) EXPECT_EQ(toastTitle(r.severity, r.title), QLatin1String(r.shown));
    showToast(window_.get(), QStringLiteral("Saved."), ToastSeverity::Error);
    auto *toast = qobject_cast<InfoBar *>(waitForToast(window_.get()));
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->title(), QStringLiteral("Something went wrong"));
    EXPECT_EQ(toast->message(), QStringLiteral("Saved."));
    EXPECT_EQ(InfoBar::background(InfoBarSeverity::Error), QColor(0xFD, 0xE7, 0xE9));
    EXPECT_EQ(InfoBar::iconColor(InfoBarSeverity::Success, Qt::black), QColor(0x0F, 0x7B, 0x0F));
}

TEST_F(ToastTest, AppearsAfterTheDelayAtTheBottomCentreThenGoes) {
    // Slower than the fixture's scale, so the toast can be caught while it is still hidden.
    ToastTimings::setScale(0.2); // 50 ms delay, 600 ms shown
    showToast(window_.get(), QStringLiteral("Order saved."));
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_FALSE(toasts().first()->isVisible()); // not at once
    QWidget *toast = waitForToast(window_.get());
    ASSERT_TRUE(toast);
    // QRect::bottom() is the last row inside the toast, hence the extra 1: in a window 640 high, a
    // bottom of 615 leaves a gap of 24.
    EXPECT_EQ(window_->height() - toast->geometry().bottom() - 1, 24);
    // One pixel of slack covers the rounding of the centre when the toast's width is even.
    EXPECT_NEAR(toast->geometry().center().x(), window_->width() / 2, 1);
    EXPECT_GE(toast->x(), 16);
    EXPECT_TRUE(waitUntil([&] { return toasts().isEmpty(); }));
}

TEST_F(ToastTest, CloseButtonFadesAtOnce) {
    // The delay runs at this scale, 250 ms; at 100 the toast would take 25 s to appear.
    ToastTimings::setScale(1.0);
    showToast(window_.get(), QStringLiteral("Order saved."));
    // Shown for 300 s once it appears: only the close ends it within the wait below.
    ToastTimings::setScale(100.0);
    QWidget *toast = waitForToast(window_.get());
    ASSERT_TRUE(toast);
    // Reset before the click, so that the fade takes 250 ms and not 25 s.
    ToastTimings::setScale(1.0);
    click(findByName(toast, QStringLiteral("infoBarClose")));
    EXPECT_TRUE(waitUntil([&] { return toasts().isEmpty(); }));
}

TEST_F(ToastTest, NewToastLiesOverTheOldOneAndOutlivesItsPage) {
    auto *page = new QWidget(window_.get());
    showToast(page, QStringLiteral("First"), ToastSeverity::Info);
    // The toast still has to appear, so it must not be a child of the widget passed to showToast.
    delete page; // the page is left before the toast shows
    showToast(window_.get(), QStringLiteral("Second"), ToastSeverity::Warning);
    ASSERT_TRUE(waitUntil([&] {
        const auto all = toasts();
        return all.size() == 2 && all[0]->isVisible() && all[1]->isVisible();
    }));
    // Children are listed in the order they were added, so the last toast is the newer one.
    const QPoint centre = toasts().last()->geometry().center();
    // childAt() gives the topmost widget at the point, which may be a label inside the toast; the
    // loop climbs from it to the toast itself.
    QWidget *top = window_->childAt(centre);
    while (top && top->objectName() != QLatin1String("toast")) top = top->parentWidget();
    ASSERT_TRUE(top);
    EXPECT_EQ(qobject_cast<InfoBar *>(top)->message(), QStringLiteral("Second"));
    EXPECT_TRUE(waitUntil([&] { return toasts().isEmpty(); }));
}

} // namespace
} // namespace corvela::test

namespace corvela::test {
namespace {

// A long name in a toast wraps within the toast's width; nothing of it is cut off.
TEST_F(ToastTest, ALongNameWrapsInsideTheToast) {
    // The name starts at 4 characters and grows by 14 a round, so it passes 165 after twelve
    // rounds, at 172.
    QString name = QStringLiteral("Nana");
    while (name.size() < 165) name += QStringLiteral(" Akosua Serwaa");
    showToast(window_.get(), name + QStringLiteral(" updated."));
    // Shown long enough to be looked at once it appears.
    ToastTimings::setScale(100.0);
    auto *toast = qobject_cast<InfoBar *>(waitForToast(window_.get()));
    ASSERT_TRUE(toast);
    EXPECT_TRUE(saveGrab(window_.get(), QStringLiteral(CORVELA_PICTURES_DIR "/controls/toast_long_name.png")));
    EXPECT_LE(toast->width(), 560);
    auto *message = findByName<QLabel>(toast, QStringLiteral("infoBarMessage"));
    ASSERT_TRUE(message);
    // heightForWidth() is the height the wrapped text needs at this width; a smaller label would
    // cut lines off.
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    EXPECT_TRUE(toast->geometry().top() >= 0);
    ToastTimings::setScale(1.0);
}

} // namespace
} // namespace corvela::test
