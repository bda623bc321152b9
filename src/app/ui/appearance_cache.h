#pragma once

#include "features/settings/models/shop_appearance.h"

#include <memory>

namespace corvela {

// A one-entry cache of something built from a palette, keyed by the appearance
// object's identity: the same object gives the same value, any other object (even with
// equal colours) a fresh one. A null appearance stands for the default palette. One
// entry per type; GUI thread only.
template <typename T, typename Build>
std::shared_ptr<const T> cachedForAppearance(const std::shared_ptr<const ShopAppearance> &appearance, Build build) {
    struct Entry {
        std::shared_ptr<const ShopAppearance> appearance;
        std::shared_ptr<const T> value;
    };
    // Never destroyed: fonts and palettes must not outlive the application object.
    static auto *entry = new Entry;
    if (entry->value && entry->appearance == appearance) return entry->value;
    entry->value = std::make_shared<const T>(build(appearance ? *appearance : ShopAppearance::defaultAppearance()));
    entry->appearance = appearance;
    return entry->value;
}

} // namespace corvela
