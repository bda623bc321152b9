#include "ui/fonts.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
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

// A name with emoji shows them in colour in every face of the interfaces and the
// receipts, from the face the program ships, whatever the computer has installed. DejaVu
// Sans has a few emoji in black and white: the colour face comes before it.
TEST(BundledFonts, EveryTextFaceDrawsEmojiInColour) {
    registerBundledFonts();
    const QRawFont bundled(QStringLiteral(":/fonts/NotoColorEmoji.ttf"), 24);
    ASSERT_TRUE(bundled.isValid());
    EXPECT_EQ(bundled.familyName(), kEmojiFontFamily);
    for (const QString &family : {kTextFontFamily, kMonoFontFamily}) {
        SCOPED_TRACE(family.toStdString());
        // Qt keeps the names in lower case.
        EXPECT_EQ(QFont::substitutes(family).value(0), kEmojiFontFamily.toLower());
        for (const char32_t emoji : {U'\U0001F455', U'\U0001F600'}) {
            QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            {
                QPainter p(&image);
                QFont font(family);
                font.setPixelSize(32);
                p.setFont(font);
                p.setPen(Qt::black);
                p.drawText(image.rect(), Qt::AlignCenter, QString::fromUcs4(&emoji, 1));
            }
            int coloured = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) coloured += QColor(image.pixel(x, y)).hsvSaturation() > 100;
            EXPECT_GT(coloured, 50) << "U+" << std::hex << quint32(emoji);
        }
    }
}

} // namespace
