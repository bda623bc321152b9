#pragma once

#include "features/settings/models/shop_appearance.h"

#include <QWidget>

#include <memory>

namespace corvela::test {

// The preset palette with this id ("forest", "slate", ...), the default one otherwise.
ShopAppearance galleryPalette(const QString &id);

// Where the gallery's pictures go for a person to look at.
QString galleryPicture(const QString &name);

// A 1280 x 800 window holding every shared desktop control under one palette's theme.
std::unique_ptr<QWidget> buildGallery(const ShopAppearance &appearance);

} // namespace corvela::test
