#pragma once

#include "core/json/json_fwd.h"

#include <QString>

namespace corvela {

// The shop's business profile. Default-constructed is the empty profile.
struct ShopProfile {
    QString ownerName;
    QString email;
    QString phone;
    QString shopName;
    QString location;
    QString businessType;
    QString registrationNumber;
    QString operatingHours;
    double taxRate = 0; // a fraction: 0.15 is 15 %

    Json toJson() const;
    // Reads only these keys; the server's own names are mapped by the shop service.
    static ShopProfile fromJson(const Json &map);

    bool operator==(const ShopProfile &) const = default;
};

} // namespace corvela
