#pragma once

#include "features/settings/models/shop_appearance.h"

#include <QWidget>

#include <memory>

namespace corvela::test {

// A 1280 x 800 window holding every shared desktop control under one palette's theme.
std::unique_ptr<QWidget> buildGallery(const ShopAppearance &appearance);

} // namespace corvela::test
