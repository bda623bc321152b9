/*
 * Lays a sheet along the bottom edge of a modal overlay and hands its answer to an awaiting
 * coroutine. Callers fill the content layout, then await run(); answer(), a dismissal or
 * destruction resolves the result.
 */
#include "phone_widgets/bottom_sheet.h"

#include "phone_widgets/phone_style.h"

#include <QVBoxLayout>

namespace corvela {

BottomSheet::BottomSheet(QWidget *place, double maxHeightFraction)
    : ModalOverlay(place, 0.40, true), maxHeightFraction_(maxHeightFraction) {
    setObjectName(QStringLiteral("bottomSheetOverlay"));
    sheet_ = new QWidget(this);
    sheet_->setObjectName(QStringLiteral("bottomSheet"));
    setRole(sheet_, "bottomSheet");
    auto *column = new QVBoxLayout(sheet_);
    column->setContentsMargins(20, 10, 20, 24);
    column->setSpacing(12);
    auto *handle = new QWidget(sheet_);
    handle->setObjectName(QStringLiteral("dragHandle"));
    setRole(handle, "dragHandle");
    handle->setFixedSize(32, 4);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    content_ = new QVBoxLayout;
    content_->setSpacing(12);
    column->addLayout(content_);
}

void BottomSheet::answer(QVariant value) {
    // Resolved before finish(), because the destructor also resolves, with an empty value.
    result_.resolve(std::move(value));
    finish();
}

QCoro::Task<QVariant> BottomSheet::run() {
    // The coroutine waits on its own copy, as the sheet and its member may be gone by the time it
    // resumes.
    PendingResult<QVariant> result = result_;
    layoutContent();
    show();
    raise();
    setFocus();
    co_return co_await result;
}

QRect BottomSheet::contentRect() const { return sheet_->geometry(); }

void BottomSheet::layoutContent() {
    // With a height of 800 and a fraction of 0.9 the cap is 720: a wanted 500 sits at y 300, a
    // wanted 900 is cut to 720 at y 80.
    const int cap = int(height() * maxHeightFraction_);
    const int wanted = sheet_->layout()->heightForWidth(width()) > 0 ? sheet_->layout()->heightForWidth(width())
                                                                      : sheet_->sizeHint().height();
    const int h = std::min(cap, wanted);
    sheet_->setGeometry(0, height() - h, width(), h);
}

} // namespace corvela
