/*
 * Labels the columns above the item lines, on a grid set up by the same function as the lines'
 * own, so both stay aligned. The heads must be switched to narrow together with the lines.
 */
#include "desktop/pages/orders/item_heads.h"

#include "desktop/desktop_theme.h"
#include "desktop/pages/orders/item_line_row.h"

#include <QGridLayout>
#include <QLabel>

namespace corvela::desk {

namespace {

QLabel *columnHead(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(desktopFont(12, 600));
    label->setProperty("role", QStringLiteral("secondary"));
    // The text's width is ignored, so a long head cannot widen its column and upset the shared
    // stretch ratio.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

ItemHeads::ItemHeads(QWidget *parent) : QWidget(parent), grid_(new QGridLayout(this)) {
    ItemLineRow::setupColumns(grid_);
    item_ = columnHead(QStringLiteral("Item"), this);
    services_ = columnHead(QStringLiteral("Services (pick one or more)"), this);
    grid_->addWidget(item_, 0, 0);
    grid_->addWidget(services_, 0, 1);
    grid_->addWidget(columnHead(QStringLiteral("Quantity"), this), 0, 2);
    grid_->addWidget(columnHead(QStringLiteral("Price (GH\u20B5)"), this), 0, 3);
}

void ItemHeads::setNarrow(bool narrow) {
    // The span is given when a widget is added, so the head is taken out and put back, over
    // columns 0 and 1 when narrow.
    grid_->removeWidget(item_);
    grid_->addWidget(item_, 0, 0, 1, narrow ? 2 : 1);
    services_->setVisible(!narrow);
}

} // namespace corvela::desk
