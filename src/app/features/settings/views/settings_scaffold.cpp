/*
 * Stacks the bar over one replaceable body, which takes the remaining height.
 */
#include "features/settings/views/settings_scaffold.h"

#include "phone_widgets/phone_style.h"
#include "phone_widgets/scroll_column.h"
#include "phone_widgets/sub_app_bar.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela {

SettingsScaffold::SettingsScaffold(const QString &title, QWidget *body, QWidget *parent) : QWidget(parent) {
    setRole(this, "screen");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    bar_ = new SubAppBar(title, this);
    layout_->addWidget(bar_);
    if (body) setBody(body);
}

void SettingsScaffold::setBody(QWidget *body) {
    if (body_ == body) return;
    // Deleted later, not at once, since the swap may be running inside one of the old body's own
    // event handlers.
    if (body_) body_->deleteLater();
    // The old scroll area goes with its body. scrollingBody must set the pointer after calling
    // setBody, which clears it here.
    scroll_ = nullptr;
    body_ = body;
    body_->setParent(this);
    layout_->addWidget(body_, 1);
    // A child added to a parent already on screen stays hidden until shown.
    body_->show();
}

QVBoxLayout *SettingsScaffold::scrollingBody(const QString &name, int maxWidth, int spacing) {
    auto *area = makeScrollColumn(name, this);
    QWidget *content = centredContent(area, maxWidth, {16, 16, 16, 32});
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    setBody(area);
    scroll_ = area;
    return column;
}

} // namespace corvela
