/*
 * Shows a fixed text in a modal card and reports whether the user chose to copy it. run() displays
 * the dialog and waits on result_, which the buttons, a dismissal or the destructor resolve.
 * Nothing here touches the clipboard; copying is left to the caller that receives true.
 */
#include "features/settings/views/cached_export_dialog.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela {

CachedExportDialog::CachedExportDialog(QWidget *place, const QString &text) : ModalOverlay(place, 0.40, true) {
    setObjectName(QStringLiteral("cachedExportOverlay"));
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("cachedExportDialog"));
    setRole(card_, "dialog");
    auto *column = new QVBoxLayout(card_);
    column->setContentsMargins(20, 20, 20, 12);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Cached data export"), card_);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(phoneFont(20, 800));
    column->addWidget(title);
    text_ = new QPlainTextEdit(card_);
    text_->setObjectName(QStringLiteral("exportText"));
    text_->setReadOnly(true);
    // Set after setReadOnly(), which resets these flags and would drop the selection by keyboard.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Long lines scroll sideways instead of wrapping, so the export keeps its own line structure.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(phoneMonoFont(11));
    text_->setPlainText(text);
    // The phone style sheet names the text font for editors: the monospace family goes
    // in the sheet too.
    text_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #F6F5F2; border: none; border-radius: 8px;"
                                        " font-family: \"%1\"; font-size: 11px; }")
                             .arg(text_->font().family()));
    column->addWidget(text_, 1);

    const LaundryColors colors = MainAppColors::of(parentWidget());
    const QString textButton = QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                              " min-height: 40px; padding: 0 14px; border-radius: 20px;"
                                              " font-size: 14px; font-weight: 700; }"
                                              " QPushButton:hover { background: %2; }");
    close_ = new QPushButton(QStringLiteral("Close"), card_);
    close_->setObjectName(QStringLiteral("exportClose"));
    close_->setStyleSheet(textButton.arg(colors.kTextColor().name(), withAlpha(colors.kTextColor(), 0.08).name(QColor::HexArgb)));
    copy_ = new QPushButton(QStringLiteral("Copy"), card_);
    copy_->setObjectName(QStringLiteral("exportCopy"));
    copy_->setStyleSheet(
        textButton.arg(colors.kPrimaryColor().name(), withAlpha(colors.kPrimaryColor(), 0.08).name(QColor::HexArgb)));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close_);
    buttons->addWidget(copy_);
    column->addLayout(buttons);
    connect(close_, &QPushButton::clicked, this, [this] { answer(false); });
    connect(copy_, &QPushButton::clicked, this, [this] { answer(true); });
}

// Ends a run() that is still waiting when the dialog is destroyed without an answer; the caller
// then gets false.
CachedExportDialog::~CachedExportDialog() { result_.resolve(false); }

QString CachedExportDialog::text() const { return text_->toPlainText(); }

// The answer is given before finish() starts closing, because dismissal and destruction both
// resolve with false.
void CachedExportDialog::answer(bool copy) {
    result_.resolve(copy);
    finish();
}

QCoro::Task<bool> CachedExportDialog::run() {
    // Waiting on a local copy keeps the coroutine off the member, since the dialog may be gone by
    // the time it resumes.
    PendingResult<bool> result = result_;
    layoutContent();
    show();
    raise();
    copy_->setFocus();
    co_return co_await result;
}

QRect CachedExportDialog::contentRect() const { return card_->geometry(); }

// Centres the card with at least 16 pixels on each side, at most 560 wide and at least 240 high. A
// 390 by 800 overlay gives a 358 by 600 card at (16, 100).
void CachedExportDialog::layoutContent() {
    const int w = std::min(width() - 32, 560);
    const int h = std::max(240, int(height() * 0.75));
    card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

} // namespace corvela
