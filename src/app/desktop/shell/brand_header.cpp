/*
 * Draws the top of the sidebar: logo, product name, the current shop's name and the New order
 * button. refresh() takes the name from the app data, or the fallback text, and updates the label
 * only when it differs from the one shown. The constructor calls it once; later changes show after
 * another call. A click on the button is passed on as a signal.
 */
#include "desktop/shell/brand_header.h"

#include "core/data/app_data.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/logo_tile.h"
#include "desktop/desktop_theme.h"
#include "desktop/shell/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela::desk {

const QString BrandHeader::kNoShopName = QStringLiteral("Your shop");

namespace {

// Gives nothing before the app data is initialised, without a named shop, or when reading it
// throws, so callers need just one fallback. Trimming serves only the test: a name of spaces
// counts as missing, while a real name is returned as stored.
std::optional<QString> currentShopName() {
    if (!AppData::initialised()) return std::nullopt;
    try {
        // A profile without a name reads like no profile: the header never goes blank.
        if (const auto &shop = appdata::currentShop(); shop && !shop->shopName.trimmed().isEmpty())
            return shop->shopName;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

BrandHeader::BrandHeader(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("brandHeader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new LogoTile(38, 9, 22, this));
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    auto *business = new QLabel(QStringLiteral("Corvela"), this);
    business->setObjectName(QStringLiteral("brandName"));
    business->setFont(desktopFont(17, 800));
    business->setStyleSheet(QStringLiteral("color: white;"));
    names->addWidget(business);
    shop_ = new ElidedLabel(this);
    auto *shop = shop_;
    shop->setObjectName(QStringLiteral("brandShopName"));
    shop->setFont(desktopFont(12, 600));
    shop->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 178);"));
    names->addWidget(shop_);
    row->addLayout(names, 1);
    column->addLayout(row);
    column->addSpacing(18);

    newOrder_ = new QPushButton(QStringLiteral("New order"), this);
    newOrder_->setObjectName(QStringLiteral("sidebar-new-order"));
    newOrder_->setProperty("role", QStringLiteral("filled"));
    newOrder_->setIcon(glyphIcon(glyphs::kAdd, Qt::white, 18, 4));
    newOrder_->setToolTip(QStringLiteral("Ctrl+N"));
    newOrder_->setMinimumHeight(38);
    newOrder_->setCursor(Qt::PointingHandCursor);
    // The pane keeps the keyboard for its shortcuts; a click must not park focus here.
    newOrder_->setFocusPolicy(Qt::TabFocus);
    column->addWidget(newOrder_);
    connect(newOrder_, &QPushButton::clicked, this, &BrandHeader::newOrderClicked);
    // Runs after shop_ exists, since it writes to that label.
    refresh();
}

void BrandHeader::refresh() {
    const QString name = currentShopName().value_or(kNoShopName);
    // shopName_ is empty until the first call, which therefore always sets the label.
    if (name == shopName_ && !shopName_.isEmpty()) return;
    shopName_ = name;
    shop_->setFullText(name);
}

QString BrandHeader::shopName() const { return shopName_; }

} // namespace corvela::desk
