#pragma once

#include "phone_widgets/modal_overlay.h"
#include "phone_widgets/pending_result.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

class QPushButton;

namespace corvela {

// The phone's question before a destructive or backward step: title, message, "Cancel"
// and a confirming button (red when destructive). Dismissing it answers no.
class PhoneAlertDialog : public ModalOverlay {
    Q_OBJECT
public:
    PhoneAlertDialog(QWidget *place, const QString &title, const QString &message, const QString &confirmText,
                     bool destructive = false);
    ~PhoneAlertDialog() override;

    // Shows the dialog and yields true only for the confirming button.
    QCoro::Task<bool> run();
    static QCoro::Task<bool> ask(QWidget *place, QString title, QString message, QString confirmText,
                                 bool destructive = false);

    QPushButton *confirmButton() const { return confirm_; }
    QPushButton *cancelButton() const { return cancel_; }
    QRect contentRect() const override;

    static const QColor kDestructive;

protected:
    void layoutContent() override;
    void onDismiss() override { result_.resolve(false); }

private:
    void answer(bool yes);

    QWidget *card_;
    QPushButton *confirm_;
    QPushButton *cancel_;
    PendingResult<bool> result_;
};

} // namespace corvela
