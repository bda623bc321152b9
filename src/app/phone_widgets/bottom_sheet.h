#pragma once

#include "phone_widgets/modal_overlay.h"
#include "phone_widgets/pending_result.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QVariant>

class QVBoxLayout;

namespace corvela {

// A modal bottom sheet: rounded top, grab handle, content from the caller, at most
// `maxHeightFraction` of the window high. A tap outside or Esc dismisses it (an empty
// answer); content answers with `answer`.
class BottomSheet : public ModalOverlay {
    Q_OBJECT
public:
    BottomSheet(QWidget *place, double maxHeightFraction = 0.9);

    QVBoxLayout *contentLayout() const { return content_; }
    QWidget *sheet() const { return sheet_; }
    void answer(QVariant value);
    // Shows the sheet and yields its answer; empty when dismissed or destroyed.
    QCoro::Task<QVariant> run();

    QRect contentRect() const override;

protected:
    void layoutContent() override;
    void onDismiss() override { result_.resolve(QVariant()); }

private:
    QWidget *sheet_;
    QVBoxLayout *content_;
    double maxHeightFraction_;
    PendingResult<QVariant> result_;

public:
    ~BottomSheet() override { result_.resolve(QVariant()); }
};

} // namespace corvela
