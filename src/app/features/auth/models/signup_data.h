#pragma once

#include "features/branch/models/shop_profile.h"
#include "features/staff/models/staff_member.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace corvela {

// What the sign-up steps have collected so far. Each step hands the next a copy with
// its additions.
struct SignupData {
    using PinMap = QMap<QString, QString>; // team member id -> temporary PIN

    explicit SignupData(ShopProfile profile, QString password = {}, QList<StaffMember> team = {},
                        std::shared_ptr<PinMap> teamPins = std::make_shared<PinMap>())
        : profile(std::move(profile)), password(std::move(password)), team(std::move(team)),
          teamPins(teamPins ? std::move(teamPins) : std::make_shared<PinMap>()) {}

    ShopProfile profile;
    QString password;
    QList<StaffMember> team;
    // One map shared by every copy: the staff step writes the PINs into it and the last
    // step sends them.
    std::shared_ptr<PinMap> teamPins;
};

} // namespace corvela
