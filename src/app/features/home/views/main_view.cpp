/*
 * Stacks a dismissible error strip over the tab body and ties both to shared state. The strip
 * mirrors the sync engine's last error: followError copies it into the label and shows or hides
 * the strip, at construction and at each lastErrorChanged. The tabs follow the NavigationCubit
 * that the view creates for its descendants.
 */
#include "features/home/views/main_view.h"

#include "core/sync/op_log_sync.h"
#include "core/sync/op_log_sync_notifier.h"
#include "features/home/views/main_view_body.h"
#include "features/home/views/navigation_cubit.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvela {

namespace {
constexpr char16_t kCloseGlyph = 0xE5CD;
}

// The cubit must be a direct child and exist before the body, whose constructor looks it up from
// its parent.
MainView::MainView(QWidget *parent) : QWidget(parent), cubit_(new NavigationCubit(this)) {
    setObjectName(QStringLiteral("MainView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    strip_ = new QWidget(this);
    strip_->setObjectName(QStringLiteral("syncErrorStrip"));
    strip_->setAttribute(Qt::WA_StyledBackground);
    strip_->setStyleSheet(QStringLiteral("#syncErrorStrip { background: #FFF3CD; }"));
    auto *row = new QHBoxLayout(strip_);
    row->setContentsMargins(16, 6, 6, 6);
    error_ = new QLabel(strip_);
    error_->setObjectName(QStringLiteral("syncErrorText"));
    error_->setWordWrap(true);
    error_->setFont(phoneFont(13, 600));
    error_->setStyleSheet(QStringLiteral("color: #5C4400;"));
    row->addWidget(error_, 1);
    dismiss_ = new IconButton(kCloseGlyph, QStringLiteral("Dismiss"), strip_);
    dismiss_->setToolTip(QStringLiteral("Dismiss"));
    // Clears the engine's error; the strip itself changes in followError.
    connect(dismiss_, &IconButton::clicked, this, [] { OpLogSync::clearLastError(); });
    row->addWidget(dismiss_);
    column->addWidget(strip_);

    body_ = new MainViewBody(this);
    column->addWidget(body_, 1);

    connect(OpLogSync::notifier(), &OpLogSyncNotifier::lastErrorChanged, this, &MainView::followError);
    // The signal reports later changes, so an error already standing is taken here.
    followError();
}

// isHidden() reads the strip's own flag, so the text is also right before the window is shown.
QString MainView::errorText() const { return strip_->isHidden() ? QString() : error_->text(); }

void MainView::followError() {
    const std::optional<QString> &error = OpLogSync::lastError();
    error_->setText(error.value_or(QString()));
    strip_->setVisible(error.has_value());
}

} // namespace corvela
