/*
 * Checks the text AppLogger hands to its output function and the lines NavigationObserver logs
 * through it. Captured collects each written block in a list, so the tests can count blocks and
 * search their content without a real log.
 */
#include "core/logger/app_logger.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace corvela;

namespace {

// The output function holds this object's address, so a copy's logger would still append to the
// original's list. Create it in place and do not copy or move it.
struct Captured {
    QStringList blocks;
    AppLogger logger;
    explicit Captured(bool enabled)
        : logger([this](const QString &b) { blocks << b; }, enabled) {}
};

TEST(AppLogger, FormatAddsTheTagOnlyWhenGiven) {
    EXPECT_EQ(AppLogger::format(QStringLiteral("hi"), std::nullopt), QStringLiteral("hi"));
    EXPECT_EQ(AppLogger::format(QStringLiteral("hi"), QStringLiteral("NAV")), QStringLiteral("[NAV] hi"));
}

TEST(AppLogger, DebugNeverAddsATag) {
    Captured c(true);
    c.logger.d(QStringLiteral("[x] raw"));
    ASSERT_EQ(c.blocks.size(), 1);
    EXPECT_TRUE(c.blocks[0].contains(QStringLiteral("DEBUG | [x] raw")));
}

TEST(AppLogger, DisabledFilterWritesNothingAtAnyLevel) {
    Captured c(false);
    c.logger.d(QStringLiteral("a"));
    c.logger.i(QStringLiteral("b"), QStringLiteral("NAV"));
    c.logger.w(QStringLiteral("c"));
    EXPECT_TRUE(c.blocks.isEmpty());
}

TEST(AppLogger, PrettyLinesStayWithin80Characters) {
    // 300 characters at no more than 80 per line need at least four lines, and "end" starts
    // another, which gives the minimum of five below.
    const QString block = AppLogger::pretty(LogLevel::Info, QString(300, QLatin1Char('x')) + QStringLiteral("\nend"));
    const QStringList lines = block.trimmed().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 5);
    for (const QString &line : lines) EXPECT_LE(line.size(), 80);
    EXPECT_TRUE(block.contains(QStringLiteral("end")));
}

TEST(NavigationObserver, WritesEachStepTagged) {
    Captured c(true);
    NavigationObserver nav(c.logger);
    // A route is shown by its name, or by its type when it has none, so the second one appears as
    // DialogRoute.
    const RouteInfo home{QStringLiteral("/home"), QStringLiteral("MaterialPage")};
    const RouteInfo unnamed{std::nullopt, QStringLiteral("DialogRoute")};
    nav.didPush(home, nullptr);
    nav.didPop(home, nullptr);
    nav.didPop(unnamed, &home);
    // The new route comes first and the old one second. A missing old route reads "unknown" here,
    // while a missing previous route after a pop reads "none".
    nav.didReplace(&home, nullptr);
    nav.didRemove(unnamed, nullptr);
    const QStringList expected{
        QStringLiteral("INFO | [NAV] Pushed \u2192 /home"),
        QStringLiteral("INFO | [NAV] Popped \u2190 /home (back to none)"),
        QStringLiteral("INFO | [NAV] Popped \u2190 DialogRoute (back to /home)"),
        QStringLiteral("INFO | [NAV] Replaced unknown \u2192 /home"),
        QStringLiteral("WARN | [NAV] Removed \u2715 DialogRoute"),
    };
    // The count must match first, because the loop indexes both lists together.
    ASSERT_EQ(c.blocks.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(c.blocks[i].contains(expected[i])) << c.blocks[i].toStdString();
}

} // namespace
