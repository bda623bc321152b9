#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

#include <coroutine>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace corvela::desk {

class InfoBar;

// A modal dialog of the control set: title, message and content on white, the buttons
// in a footer, the window behind it dimmed. Opened with open() and awaited as a task,
// never with a nested event loop. Esc cancels, Enter presses the default button, a click
// outside does nothing. It deletes itself once closed.
class ContentDialog : public QDialog {
    Q_OBJECT
public:
    ContentDialog(QWidget *context, const QString &title, const QString &message = {});
    ~ContentDialog() override;

    QLabel *titleLabel() const { return title_; }
    QVBoxLayout *contentLayout() const { return content_; }
    // Buttons are added left to right and share the footer's width equally.
    QPushButton *addButton(const QString &text, int result, bool primary = false);
    // The one warning bar inside the dialog for input the user must fix; empty hides it.
    void showWarning(const QString &message, const QString &title = QStringLiteral("Check this"));
    InfoBar *warningBar() const { return warning_; }

    // Opens the dialog and yields its result once it closes (Rejected when it is
    // destroyed first).
    QCoro::Task<int> run();

    void done(int result) override;

signals:
    void closedWith(int result);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    QLabel *title_;
    QVBoxLayout *content_;
    QHBoxLayout *footer_;
    InfoBar *warning_ = nullptr;
    struct Outcome {
        int result = QDialog::Rejected;
        bool closed = false;
        std::coroutine_handle<> waiter;
    };
    // Shared with run()'s frame, which may outlive the dialog.
    void finish(int result);
    std::shared_ptr<Outcome> outcome_ = std::make_shared<Outcome>();
    QPointer<QWidget> overlay_;
};

} // namespace corvela::desk
