#include "desktop/controls/content_dialog.h"

#include "desktop/controls/info_bar.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "ui/popup_windows.h"
#include "ui/window_scrim.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {
constexpr int kRadius = 8;
constexpr int kFooterHeight = 72;
} // namespace

ContentDialog::ContentDialog(QWidget *context, const QString &title, const QString &message)
    // Below the themed widget rather than the bare window: the theme's style sheet and
    // colours reach the dialog as they reach the pages.
    : QDialog(desktopThemeRoot(context), Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("contentDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    keepRoundedMask(this, kRadius);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setFont(desktopTextStyles().body.font());
    setMinimumWidth(320);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 22, 24, 19);
    outer->setSpacing(0);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("dialogTitle"));
    title_->setFont(desktopFont(20, 700));
    title_->setWordWrap(true);
    outer->addWidget(title_);
    outer->addSpacing(6);
    if (!message.isEmpty()) {
        auto *text = new QLabel(message, this);
        text->setObjectName(QStringLiteral("dialogMessage"));
        text->setWordWrap(true);
        outer->addWidget(text);
    }
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 12, 0, 0);
    content_->setSpacing(12);
    outer->addLayout(content_);
    outer->addSpacing(40);
    footer_ = new QHBoxLayout;
    footer_->setSpacing(8);
    outer->addLayout(footer_);
}

ContentDialog::~ContentDialog() {
    delete overlay_.data();
    finish(QDialog::Rejected);
}

QPushButton *ContentDialog::addButton(const QString &text, int result, bool primary) {
    auto *b = new QPushButton(text, this);
    b->setMinimumHeight(34);
    if (primary) {
        b->setProperty("role", QStringLiteral("filled"));
        b->setDefault(true);
    } else {
        b->setAutoDefault(true);
    }
    connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
    footer_->addWidget(b, 1);
    return b;
}

void ContentDialog::showWarning(const QString &message, const QString &title) {
    if (message.isEmpty()) {
        if (warning_) warning_->hide();
        return;
    }
    if (!warning_) {
        warning_ = new InfoBar(InfoBarSeverity::Warning, title, message, this);
        warning_->setObjectName(QStringLiteral("dialogWarning"));
        warning_->setClosable(false);
        content_->insertWidget(0, warning_);
    }
    warning_->set(InfoBarSeverity::Warning, title, message);
    warning_->show();
}

namespace {
// Waits for the outcome without touching the dialog, which deletes itself on close.
template <typename Outcome>
struct OutcomeAwaiter {
    std::shared_ptr<Outcome> outcome;
    bool await_ready() const noexcept { return outcome->closed; }
    void await_suspend(std::coroutine_handle<> h) noexcept { outcome->waiter = h; }
    int await_resume() const noexcept { return outcome->result; }
};
} // namespace

QCoro::Task<int> ContentDialog::run() {
    OutcomeAwaiter<Outcome> awaiter{outcome_}; // named: g++ 12 mishandles braced temporaries in co_await
    open();
    const int result = co_await awaiter;
    co_return result;
}

void ContentDialog::done(int result) {
    finish(result);
    QDialog::done(result);
    // Deleted from the event loop: deleteLater would wait for the loop level it was
    // called from, which a dialog answered inside a nested loop may never see again.
    QTimer::singleShot(0, qApp, [self = QPointer<ContentDialog>(this)] { delete self.data(); });
}

void ContentDialog::finish(int result) {
    if (outcome_->closed) return;
    outcome_->closed = true;
    outcome_->result = result;
    // Resumed from the event loop, never from inside done() or the destructor.
    if (auto waiter = std::exchange(outcome_->waiter, {}))
        QMetaObject::invokeMethod(qApp, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    emit closedWith(result);
}

void ContentDialog::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(r, kRadius, kRadius);
    p.fillPath(card, Qt::white);
    // The footer band in the surface colour, below a rule.
    const qreal top = r.bottom() - kFooterHeight;
    p.save();
    p.setClipPath(card);
    p.fillRect(QRectF(r.left(), top, r.width(), kFooterHeight + 1), desktopThemeAt(this)->brand().surface);
    p.restore();
    p.setPen(QPen(kLine, 1));
    p.drawLine(QPointF(r.left(), top), QPointF(r.right(), top));
    p.setBrush(Qt::NoBrush);
    p.drawPath(card);
}

void ContentDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    // Dims the window behind; being a child of that window it also stops clicks.
    if (window && !overlay_) overlay_ = new WindowScrim(window);
    if (window) {
        adjustSize();
        const QPoint centre = window->mapToGlobal(window->rect().center());
        move(centre.x() - width() / 2, centre.y() - height() / 2);
    }
}

void ContentDialog::hideEvent(QHideEvent *event) {
    delete overlay_.data();
    QDialog::hideEvent(event);
}

bool ContentDialog::event(QEvent *event) {
    const bool handled = QDialog::event(event);
    // Content that grows while open (a warning, an error line) gets its room from a taller
    // dialog, never by squeezing the boxes; the dialog stays centred on the window.
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        const QSize wanted = sizeHint().expandedTo(minimumSizeHint());
        const int height = hasHeightForWidth() ? qMax(heightForWidth(width()), wanted.height()) : wanted.height();
        if (height != this->height()) {
            const QPoint centre = geometry().center();
            resize(width(), height);
            move(centre.x() - width() / 2, centre.y() - height / 2);
        }
    }
    return handled;
}

} // namespace corvela::desk
