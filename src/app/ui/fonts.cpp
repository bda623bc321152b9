#include "ui/fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>

namespace corvela {

Q_LOGGING_CATEGORY(lcFonts, "corvela.fonts")

void registerBundledFonts() {
    static bool done = false;
    if (done) return;
    done = true;
    // Manrope has no cedi sign; the packaged DejaVu Sans draws it instead of an empty box.
    // Emoji come first from the colour face: DejaVu has a few of them in black and white.
    QFont::insertSubstitutions(kTextFontFamily, {kEmojiFontFamily, QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitution(kMonoFontFamily, kEmojiFontFamily);
    const QDir dir(QStringLiteral(":/fonts"));
    for (const QString &name : dir.entryList(QDir::Files)) {
        if (QFontDatabase::addApplicationFont(dir.filePath(name)) < 0)
            qCWarning(lcFonts) << "could not load bundled font" << name;
    }
}

} // namespace corvela
