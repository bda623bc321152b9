#include "features/auth/views/auth_footer.h"

#include "features/auth/views/auth_palette.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace corvela::auth {

AuthFooter::AuthFooter(const QString &prompt, const QString &actionText, std::function<void()> action,
                       QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("authFooter"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    prompt_ = new QLabel(prompt, this);
    prompt_->setObjectName(QStringLiteral("authFooterPrompt"));
    prompt_->setFont(phoneFont(14, 500));
    prompt_->setWordWrap(true);
    // A wrapping label asks for little width, so the row would break a short prompt in
    // two; it keeps its one-line width unless the window is narrower than any phone.
    prompt_->setMinimumWidth(std::min(prompt_->fontMetrics().horizontalAdvance(prompt) + 2, 200));
    prompt_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    prompt_->setStyleSheet(QStringLiteral("color: %1;").arg(kAuthGrey.name()));
    action_ = new QPushButton(actionText, this);
    action_->setObjectName(QStringLiteral("authFooterAction"));
    action_->setCursor(Qt::PointingHandCursor);
    action_->setFont(phoneFont(14, 600));
    // The label keeps its leading blank, so the padding stays at nothing.
    action_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 6px 0;"
                                          " color: %1; font-size: 14px; font-weight: 600; min-height: 0; }")
                               .arg(MainAppColors::of(parent).kPrimaryColor().name()));
    row->addStretch(1);
    row->addWidget(prompt_, 0);
    row->addWidget(action_, 0);
    row->addStretch(1);
    connect(action_, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

} // namespace corvela::auth
