#include "ui/fonts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QRawFont>

using namespace corvela;

namespace {

TEST(BundledFonts, RegisterTextIconAndReceiptFamilies) {
    registerBundledFonts();
    const QStringList families = QFontDatabase::families();
    for (const QString &family : {kTextFontFamily, kIconFontFamily, kMonoFontFamily})
        EXPECT_TRUE(families.contains(family)) << family.toStdString();
    // The cedi sign must be drawable in the text font or its fallback.
    QRawFont dejavu(QStringLiteral(":/fonts/DejaVuSans.ttf"), 12);
    EXPECT_TRUE(dejavu.supportsCharacter(QChar(0x20B5)));
}

} // namespace
