#pragma once

#include "phone_widgets/modal_overlay.h"
#include "phone_widgets/pending_result.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

class QPlainTextEdit;
class QPushButton;

namespace corvela {

// The cached-data export shown for copying: the text, selectable and scrolling, "Close"
// and "Copy". The text stays as it was made while the dialog is open.
class CachedExportDialog : public ModalOverlay {
    Q_OBJECT
public:
    CachedExportDialog(QWidget *place, const QString &text);
    ~CachedExportDialog() override;

    // Shows the dialog; true when "Copy" was pressed.
    QCoro::Task<bool> run();

    QString text() const;
    QPlainTextEdit *textBox() const { return text_; }
    QPushButton *copyButton() const { return copy_; }
    QPushButton *closeButton() const { return close_; }
    QRect contentRect() const override;

protected:
    void layoutContent() override;
    void onDismiss() override { result_.resolve(false); }

private:
    void answer(bool copy);

    QWidget *card_;
    QPlainTextEdit *text_;
    QPushButton *close_;
    QPushButton *copy_;
    PendingResult<bool> result_;
};

} // namespace corvela
