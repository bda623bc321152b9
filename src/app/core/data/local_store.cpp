/*
 * Keeps string and boolean settings in one JSON object, held in memory and written whole to the
 * preferences file at each change. A file-level holder owns the single Backend: init() fills it by
 * reading the file, resetForTesting() empties it, and the methods that read or change settings
 * check it first, so calls made before init() find nothing and store nothing. Changes go to disk
 * before they show in memory. Lists and maps are strings that themselves contain JSON, so they are
 * parsed again on every read.
 */
#include "core/data/local_store.h"

#include "core/errors.h"
#include "core/json/json_read.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

namespace corvela {

Q_LOGGING_CATEGORY(lcPrefs, "corvela.prefs")

namespace {

class Backend {
public:
    explicit Backend(QString path) : path_(std::move(path)) { load(); }

    // Gives a pointer into values_, or null for a missing key. The next successful set() or
    // remove() replaces values_, so callers copy what they need at once.
    const Json *value(const QString &key) const {
        auto it = values_.find(key.toStdString());
        return it == values_.end() ? nullptr : &*it;
    }

    // The setting changes in memory only once the file holds it: after a failed write
    // nothing looks saved that a restart would lose.
    void set(const QString &key, Json value) {
        Json next = values_;
        next[key.toStdString()] = std::move(value);
        save(next);
        values_ = std::move(next);
    }

    // An absent key returns before the copy and the save, so removing it twice writes the file
    // once.
    void remove(const QString &key) {
        if (!values_.contains(key.toStdString())) return;
        Json next = values_;
        next.erase(key.toStdString());
        save(next);
        values_ = std::move(next);
    }

private:
    void load() {
        // Every early return below then leaves an empty object, not a JSON null, which is what
        // set() and save() build on.
        values_ = Json::object();
        QFile file(path_);
        if (!file.exists()) return;
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcPrefs) << "preferences unreadable, starting empty:" << file.errorString();
            return;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        // The last argument turns exceptions off: bad input, an empty file included, comes back as
        // a discarded value. Valid JSON that is no object, such as a list, is treated the same
        // way.
        Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            // Keep the damaged file beside the new one, and every earlier one too.
            QString aside = path_ + QStringLiteral(".corrupt");
            // The first damaged file becomes preferences.json.corrupt, the next
            // preferences.json.corrupt.2, then .corrupt.3, so no name already taken is reused.
            for (int n = 2; QFileInfo::exists(aside); ++n)
                aside = path_ + QStringLiteral(".corrupt.") + QString::number(n);
            if (!QFile::rename(path_, aside)) qCWarning(lcPrefs) << "could not move the corrupt preferences aside";
            qCWarning(lcPrefs) << "preferences file is corrupt, starting empty; kept as" << aside;
            return;
        }
        values_ = std::move(parsed);
    }

    void save(const Json &values) const {
        QDir().mkpath(QFileInfo(path_).absolutePath());
        // QSaveFile writes to a temporary file and replaces the real one only in commit(), so a
        // failed or interrupted write leaves the previous preferences in place.
        QSaveFile file(path_);
        const std::string text = values.dump();
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
            throw FileSystemError(QStringLiteral("Cannot write preferences: ") + file.errorString(), path_);
    }

    QString path_;
    Json values_;
};

std::unique_ptr<Backend> &backend() {
    static std::unique_ptr<Backend> b;
    return b;
}

const QStringList &clearedKeys() {
    static const QStringList keys{
        QStringLiteral("orders"), QStringLiteral("customers"), QStringLiteral("branches"),
        QStringLiteral("staff"), QStringLiteral("attendance"), QStringLiteral("shop_profile"),
        QStringLiteral("notif_order_updates"), QStringLiteral("notif_promotions"),
        QStringLiteral("notif_payment_reminders"), QStringLiteral("notif_system_alerts"),
        QStringLiteral("receipt_show_logo"), QStringLiteral("receipt_show_tax"),
        QStringLiteral("receipt_show_balance"), QStringLiteral("receipt_auto_print"),
        QStringLiteral("receipt_paper"), QStringLiteral("permission_manage_orders"),
        QStringLiteral("permission_view_analytics"), QStringLiteral("permission_manage_staff"),
        QStringLiteral("permission_process_refunds"), QStringLiteral("permission_edit_settings")};
    return keys;
}

} // namespace

LocalStore &LocalStore::instance() {
    static LocalStore store;
    return store;
}

QString LocalStore::filePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/preferences.json");
}

QCoro::Task<void> LocalStore::init() {
    backend() = std::make_unique<Backend>(filePath());
    co_return;
}

bool LocalStore::isReady() { return backend() != nullptr; }

void LocalStore::resetForTesting() { backend().reset(); }

std::optional<QString> LocalStore::getText(const QString &key) const {
    if (!backend()) return std::nullopt;
    const Json *v = backend()->value(key);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

QCoro::Task<void> LocalStore::setText(QString key, QString value) {
    // The write finishes before the task is returned. A FileSystemError from save() is kept in the
    // task and reaches the caller that awaits it.
    if (backend()) backend()->set(key, json::str(value));
    co_return;
}

bool LocalStore::getBool(const QString &key, bool fallback) const {
    if (!backend()) return fallback;
    const Json *v = backend()->value(key);
    // A value of another type counts as absent, while a stored false is returned as false whatever
    // the fallback.
    if (!v || !v->is_boolean()) return fallback;
    return v->get<bool>();
}

QCoro::Task<void> LocalStore::setBool(QString key, bool value) {
    if (backend()) backend()->set(key, Json(value));
    co_return;
}

QCoro::Task<void> LocalStore::remove(QString key) {
    if (backend()) backend()->remove(key);
    co_return;
}

std::vector<Json> LocalStore::readList(const QString &key) const {
    const auto text = getText(key);
    if (!text) return {};
    const QByteArray bytes = text->toUtf8();
    Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return {};
    std::vector<Json> out;
    // Elements that are not objects are skipped: [{"a":1}, 3, {}] gives two entries.
    for (auto &element : parsed)
        if (element.is_object()) out.push_back(std::move(element));
    return out;
}

std::optional<Json> LocalStore::readMap(const QString &key) const {
    const auto text = getText(key);
    if (!text) return std::nullopt;
    const QByteArray bytes = text->toUtf8();
    Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

QCoro::Task<void> LocalStore::clearAll() {
    if (!backend()) co_return;
    // Each key that is present costs one full save. If one fails, the exception ends the loop:
    // keys before it are gone, the rest stay.
    for (const QString &key : clearedKeys()) co_await remove(key);
}

} // namespace corvela
