#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace corvela {

enum class LogLevel { Debug, Info, Warning };

// Diagnostic console logger. A release build prints nothing at any level.
class AppLogger {
public:
    using Output = std::function<void(const QString &block)>;

    static AppLogger &instance();

    // `enabled` is the filter: true passes every level, false none.
    AppLogger(Output output, bool enabled);

    void d(const QString &message);
    void i(const QString &message, const std::optional<QString> &tag = std::nullopt);
    void w(const QString &message, const std::optional<QString> &tag = std::nullopt);

    static QString format(const QString &message, const std::optional<QString> &tag);
    // The framed block the pretty printer writes: rules of at most 80 characters.
    static QString pretty(LogLevel level, const QString &text);

    static constexpr bool kDebugBuild =
#ifdef NDEBUG
        false;
#else
        true;
#endif

private:
    void log(LogLevel level, const QString &text);

    Output output_;
    bool enabled_;
};

// Routes Qt's own messages: unchanged in a debug build, dropped in a release build.
void installMessageHandler();

// A navigator's view of one route: its name, or its type's name when it has none.
struct RouteInfo {
    std::optional<QString> name;
    QString typeName;
    QString label() const { return name && !name->isEmpty() ? *name : typeName; }
};

// Writes every step of the phone navigator through the logger, tagged "NAV".
class NavigationObserver {
public:
    explicit NavigationObserver(AppLogger &logger) : logger_(logger) {}

    void didPush(const RouteInfo &route, const RouteInfo *previous);
    void didPop(const RouteInfo &route, const RouteInfo *nowOnTop);
    void didReplace(const RouteInfo *newRoute, const RouteInfo *oldRoute);
    void didRemove(const RouteInfo &route, const RouteInfo *previous);

private:
    AppLogger &logger_;
};

} // namespace corvela
