/*
 * Asks several sources in a fixed order whether animations are on: the gsettings tool first, then
 * kdeglobals, then the GTK 4 and GTK 3 settings. Each answer is an optional; an empty one means
 * "no answer" and passes the question on, while the first one that holds a value decides. As the
 * sources report animations being on, platformReducedMotion negates what they say.
 */
#include "ui/reduced_motion.h"


#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <functional>

namespace corvela {

namespace {

// Trimming matters because gsettings ends its output with a newline, so "true\n" reads as true.
// Other text, an empty string included, gives no answer rather than "off".
std::optional<bool> textFlag(const QString &value) {
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("true") || v == QLatin1String("1")) return true;
    if (v == QLatin1String("false") || v == QLatin1String("0")) return false;
    return std::nullopt;
}

// A key that is present can still give no answer, since `read` has the last word on its text.
std::optional<bool> iniValue(const QString &file, const QString &key, const std::function<std::optional<bool>(const QString &)> &read) {
    if (!QFile::exists(file)) return std::nullopt;
    const QSettings ini(file, QSettings::IniFormat);
    if (!ini.contains(key)) return std::nullopt;
    return read(ini.value(key).toString());
}

// GNOME keeps its switch in its settings database, read through its own tool.
std::optional<bool> gnomeAnimationsEnabled() {
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower();
    // The variable can hold a colon-separated list such as "ubuntu:GNOME", hence the lower-casing
    // and the search within it.
    if (!desktop.contains(QLatin1String("gnome")) && !desktop.contains(QLatin1String("unity")) &&
        !desktop.contains(QLatin1String("cinnamon")) && !desktop.contains(QLatin1String("budgie")))
        return std::nullopt;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (tool.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(tool, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                         QStringLiteral("enable-animations")});
    // Start-up must not hang on a desktop service that does not answer.
    if (!process.waitForFinished(500) || process.exitCode() != 0) {
        // A tool that ended with an error also lands here, and kill then has nothing to do. The
        // short wait lets a killed process end before its QProcess is destroyed.
        process.kill();
        process.waitForFinished(100);
        return std::nullopt;
    }
    return textFlag(QString::fromUtf8(process.readAllStandardOutput()));
}

} // namespace

// The conditions test whether a value is present, not whether it is true: a factor of "0" gives a
// present false, which is returned at once without reading the GTK files.
std::optional<bool> desktopAnimationsEnabled(const QString &configDir) {
    // KDE: an animation speed factor of zero turns animations off.
    if (auto kde = iniValue(configDir + QStringLiteral("/kdeglobals"), QStringLiteral("KDE/AnimationDurationFactor"),
                            [](const QString &v) -> std::optional<bool> {
                                bool ok = false;
                                const double factor = v.toDouble(&ok);
                                if (!ok) return std::nullopt;
                                return factor > 0;
                            }))
        return kde;
    for (const char *gtk : {"/gtk-4.0/settings.ini", "/gtk-3.0/settings.ini"})
        if (auto on = iniValue(configDir + QLatin1String(gtk), QStringLiteral("Settings/gtk-enable-animations"), textFlag))
            return on;
    return std::nullopt;
}

bool platformReducedMotion() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    if (auto gnome = gnomeAnimationsEnabled()) return !*gnome;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (auto on = desktopAnimationsEnabled(config)) return !*on;
    return false;
#else
    // Windows and macOS report their animation switch through Qt's UI effects.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) && !QApplication::isEffectEnabled(Qt::UI_General);
#endif
}

} // namespace corvela
