#pragma once

#include "core/navigations/route_request.h"
#include "core/navigations/route_table.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvela {

class AppLogger;
class AuthState;

// What building a route's page gave: the page, or why the route refused its extra.
struct PageBuild {
    QWidget *page = nullptr;
    std::optional<QString> failure;
};

// The phone router's configuration: routes and their page builders, the sign-in
// redirect with its limit, the refresh source and the navigation log.
struct PhoneRouterConfig {
    using Builder = std::function<PageBuild(const RouteRequest &request)>;
    using Redirect = std::function<std::optional<QString>(const QString &location)>;

    // Builds the page of a known route; nothing for a path outside the table.
    std::function<std::optional<PageBuild>(const RouteRequest &request)> buildPage;
    Redirect redirect;
    AuthState *refreshSource = nullptr;
    AppLogger *logger = nullptr;
    QString startLocation = kStartLocation;
    int redirectLimit = kRedirectLimit;
};

// The process-wide configuration: the route pages of this build, the sign-in rule on
// `authState`, the application logger.
const PhoneRouterConfig &appRouter();
// The sign-in rule read from a sign-in state.
PhoneRouterConfig::Redirect signInRedirect(AuthState &state);

} // namespace corvela
