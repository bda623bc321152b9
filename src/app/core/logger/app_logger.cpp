/*
 * Writes framed log blocks to stderr and reports navigation steps through the same logger. The
 * public level methods add the tag, if there is one, and pass the text to log, which drops it when
 * the logger is off and otherwise frames it with pretty and hands the block to the output
 * function. The shared instance is on only in a debug build. NavigationObserver turns route
 * changes into lines for whichever logger it was given.
 */
#include "core/logger/app_logger.h"

#include <QStringList>
#include <QtGlobal>

#include <cstdio>

namespace corvela {

namespace {
constexpr int kLineWidth = 80;
const QString kNav = QStringLiteral("NAV");

// Writes by byte count and flushes at once, so a block is not left in a buffer if the process
// stops.
void writeToConsole(const QString &block) {
    const QByteArray bytes = block.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
} // namespace

AppLogger &AppLogger::instance() {
    static AppLogger logger(writeToConsole, kDebugBuild);
    return logger;
}

AppLogger::AppLogger(Output output, bool enabled) : output_(std::move(output)), enabled_(enabled) {}

void AppLogger::d(const QString &message) { log(LogLevel::Debug, message); }
void AppLogger::i(const QString &message, const std::optional<QString> &tag) {
    log(LogLevel::Info, format(message, tag));
}
void AppLogger::w(const QString &message, const std::optional<QString> &tag) {
    log(LogLevel::Warning, format(message, tag));
}

QString AppLogger::format(const QString &message, const std::optional<QString> &tag) {
    if (!tag) return message;
    return QLatin1Char('[') + *tag + QStringLiteral("] ") + message;
}

// Only the first row carries the level marker. Line breaks in the text start new rows, and longer
// lines are cut to fit the frame.
QString AppLogger::pretty(LogLevel level, const QString &text) {
    const QString marker = level == LogLevel::Debug  ? QStringLiteral("DEBUG")
                           : level == LogLevel::Info ? QStringLiteral("INFO")
                                                     : QStringLiteral("WARN");
    const QString top = QStringLiteral("\u250C") + QString(kLineWidth - 1, QChar(0x2500));
    const QString bottom = QStringLiteral("\u2514") + QString(kLineWidth - 1, QChar(0x2500));
    const qsizetype room = kLineWidth - 2; // "│ " before each line
    QStringList lines{top};
    bool first = true;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        QString rest = first ? marker + QStringLiteral(" | ") + raw : raw;
        first = false;
        // A do-while, so that an empty line still prints a row. With "DEBUG | " taking 8 of the 78
        // places, a 100-character message fills one row with 70 characters and a second with 30.
        do {
            lines << QStringLiteral("\u2502 ") + rest.left(room);
            rest = rest.mid(room);
        } while (!rest.isEmpty());
    }
    lines << bottom;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void AppLogger::log(LogLevel level, const QString &text) {
    // An empty output function would throw when called, so it counts as switched off. Checking
    // first also spares the framing work.
    if (!enabled_ || !output_) return;
    output_(pretty(level, text));
}

void installMessageHandler() {
    // A debug build installs nothing and so keeps the handler already in place.
    if constexpr (!AppLogger::kDebugBuild)
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

void NavigationObserver::didPush(const RouteInfo &route, const RouteInfo *) {
    logger_.i(QStringLiteral("Pushed \u2192 ") + route.label(), kNav);
}

// nowOnTop is null when no route is left beneath, which is logged as "(back to none)".
void NavigationObserver::didPop(const RouteInfo &route, const RouteInfo *nowOnTop) {
    logger_.i(QStringLiteral("Popped \u2190 ") + route.label() + QStringLiteral(" (back to ") +
                  (nowOnTop ? nowOnTop->label() : QStringLiteral("none")) + QLatin1Char(')'),
              kNav);
}

// Either route may be null and is then written as "unknown".
void NavigationObserver::didReplace(const RouteInfo *newRoute, const RouteInfo *oldRoute) {
    logger_.i(QStringLiteral("Replaced ") + (oldRoute ? oldRoute->label() : QStringLiteral("unknown")) +
                  QStringLiteral(" \u2192 ") + (newRoute ? newRoute->label() : QStringLiteral("unknown")),
              kNav);
}

// Logged as a warning, unlike the other three steps.
void NavigationObserver::didRemove(const RouteInfo &route, const RouteInfo *) {
    logger_.w(QStringLiteral("Removed \u2715 ") + route.label(), kNav);
}

} // namespace corvela
