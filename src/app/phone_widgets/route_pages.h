#pragma once

#include "phone_widgets/phone_router.h"

namespace corvela {

// The page of each of the 33 routes, built from its request; nothing for a path outside
// the table. Screens that are not built yet are placeholders naming the route: a later
// screen replaces its one entry in route_pages.cpp.
std::optional<PageBuild> buildRoutePage(const RouteRequest &request);

} // namespace corvela
