/*
 * Pins the pill colours of each order status to fixed hex values and checks that
 * orderStatusColor() gives the foreground. The pairs match kOrderStatuses by index, so a reordered
 * or added status needs the same change here.
 */
#include "features/orders/models/status_pill_colors.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

TEST(StatusPillColors, FixedSchemeForEveryStatus) {
    const std::pair<const char *, const char *> expected[] = {
        {"#fff3e0", "#b45309"}, {"#f7ddcc", "#925337"}, {"#e8ddd0", "#7b644b"},
        {"#dce8d2", "#365a3a"}, {"#e6e0d6", "#716f65"}};
    for (std::size_t i = 0; i < kOrderStatuses.size(); ++i) {
        const OrderStatus status = kOrderStatuses[i];
        const StatusPillColors colors = statusPillColors(status);
        EXPECT_EQ(colors.background.name().toStdString(), expected[i].first);
        EXPECT_EQ(colors.foreground.name().toStdString(), expected[i].second);
        // name() gives #rrggbb without the alpha part, so opacity is checked separately.
        EXPECT_EQ(colors.background.alpha(), 255);
        EXPECT_EQ(colors.foreground.alpha(), 255);
        EXPECT_EQ(orderStatusColor(status), colors.foreground);
    }
}

} // namespace
