/*
 * Asks for the reason of an early clock-out and hands it to a waiting coroutine. The dialog limits
 * the text while it is typed and stores it in a shared string when accepted; askEarlyLeaveReason()
 * keeps its own hold on that string and reads it once the dialog has finished.
 */
#include "desktop/pages/attendance/early_leave_dialog.h"

#include "desktop/controls/content_dialog.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace corvela::desk {

namespace {

constexpr int kMaxReason = 500;

class EarlyLeaveDialog : public ContentDialog {
public:
    explicit EarlyLeaveDialog(QWidget *context)
        : ContentDialog(context, QStringLiteral("Leaving before the shift ends"),
                        QStringLiteral("The shop asks for a reason when someone clocks out early.")) {
        setObjectName(QStringLiteral("earlyLeaveDialog"));
        setFixedWidth(420);
        box_ = new QPlainTextEdit(this);
        box_->setObjectName(QStringLiteral("earlyLeaveReason"));
        box_->setPlaceholderText(QStringLiteral("e.g. Feeling unwell"));
        box_->setTabChangesFocus(true);
        const QFontMetrics m(box_->font());
        box_->setFixedHeight(m.lineSpacing() * 3 + 2 * (box_->frameWidth() + 4) + 8);
        connect(box_, &QPlainTextEdit::textChanged, this, [this] {
            const QString text = box_->toPlainText();
            // setPlainText() below emits textChanged again; the nested call finds exactly 500
            // characters and returns here, which ends the recursion.
            if (text.size() <= kMaxReason) return;
            QTextCursor cursor = box_->textCursor();
            // Replacing the text moves the cursor to the start, so its place is restored. After a
            // paste ending at 510 it lands on 500; typing at 10 in a full box leaves it there and
            // drops the last character.
            const int at = std::min<int>(cursor.position(), kMaxReason);
            box_->setPlainText(text.left(kMaxReason));
            cursor = box_->textCursor();
            cursor.setPosition(at);
            box_->setTextCursor(cursor);
        });
        contentLayout()->addWidget(box_);
        addButton(QStringLiteral("Cancel"), QDialog::Rejected)->setObjectName(QStringLiteral("earlyLeaveCancel"));
        addButton(QStringLiteral("Clock out"), QDialog::Accepted, true)->setObjectName(QStringLiteral("earlyLeaveSubmit"));
        box_->setFocus(Qt::OtherFocusReason);
    }

    // Outlives the dialog, which deletes itself once closed.
    std::shared_ptr<QString> reason = std::make_shared<QString>();

    void done(int code) override {
        if (code == QDialog::Accepted) {
            const QString text = box_->toPlainText().trimmed();
            // A blank reason keeps the dialog open, so an accepted result always carries text.
            // Cancelling skips this check.
            if (text.isEmpty()) return;
            *reason = text;
        }
        ContentDialog::done(code);
    }

private:
    QPlainTextEdit *box_;
};

} // namespace

QCoro::Task<std::optional<QString>> askEarlyLeaveReason(QWidget *context) {
    auto *dialog = new EarlyLeaveDialog(context);
    // Taken before the wait, because the dialog pointer must not be used after it.
    auto reason = dialog->reason;
    auto task = dialog->run();
    const int code = co_await task;
    if (code != QDialog::Accepted) co_return std::nullopt;
    co_return *reason;
}

} // namespace corvela::desk
