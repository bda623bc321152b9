/*
 * Checks how AppConfig judges a build's server and support addresses. configurationErrorFor()
 * takes both and gives either no value or one message, with the server address taking precedence.
 * Two tables vary one address at a time, and the last tests fix the precedence and the exact
 * wording.
 */
#include "core/config/app_config.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

// Each table pairs its test value with the good value of the other kind, so an error can only come
// from the address under test.
const QString kGoodServer = QStringLiteral("https://shop.example.com");
const QString kGoodSupport = QStringLiteral("help@example.com");

TEST(AppConfig, ServerAddressChecks) {
    struct Case {
        const char *server;
        bool passes;
    };
    // A port, a path and an upper-case scheme are accepted. User info, a missing host, and a query
    // or fragment are refused, even when only the bare "?" or "#" is there.
    const Case cases[] = {
        {"https://shop.example.com", true},
        {"https://shop.example.com:8443/api/base", true},
        {"HTTPS://shop.example.com", true},
        {"https://127.0.0.1:9000", true},
        {"http://shop.example.com", false},
        {"https://user:pw@shop.example.com", false},
        {"https://user@shop.example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://shop.example.com?", false},
        {"https://shop.example.com/?a=1", false},
        {"https://shop.example.com#", false},
        {"https://shop.example.com/#top", false},
        {"", false},
        {"shop.example.com", false},
        {"https://exa mple.com", false},
    };
    for (const auto &c : cases) {
        const auto error = AppConfig::configurationErrorFor(QString::fromUtf8(c.server), kGoodSupport);
        if (c.passes)
            EXPECT_FALSE(error.has_value()) << c.server;
        else
            EXPECT_EQ(error, AppConfig::kServerMessage) << c.server;
    }
}

TEST(AppConfig, SupportAddressChecks) {
    struct Case {
        const char *support;
        bool passes;
    };
    const Case cases[] = {
        {"a@b.c", true},
        {"help@example.com", true},
        {"a@bc", false},
        {"a b@c.d", false},
        {"a@@b.c", false},
        {"", false},
        {"a@b.c\n", false},
        {"@b.c", false},
    };
    for (const auto &c : cases) {
        const auto error = AppConfig::configurationErrorFor(kGoodServer, QString::fromUtf8(c.support));
        if (c.passes)
            EXPECT_FALSE(error.has_value()) << c.support;
        else
            EXPECT_EQ(error, AppConfig::kSupportMessage) << c.support;
    }
}

TEST(AppConfig, BothFailingGivesOnlyTheServerMessage) {
    EXPECT_EQ(AppConfig::configurationErrorFor(QStringLiteral("http://x"), QStringLiteral("bad")),
              AppConfig::kServerMessage);
}

TEST(AppConfig, MessagesAreExact) {
    EXPECT_EQ(AppConfig::kServerMessage,
              QStringLiteral("This app needs a secure server address. Please contact support for a "
                             "correctly configured build."));
    EXPECT_EQ(AppConfig::kSupportMessage,
              QStringLiteral("This build needs a verified support contact. Please contact your shop owner."));
}

} // namespace
