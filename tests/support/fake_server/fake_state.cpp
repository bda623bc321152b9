// The demo server's memory between runs: every shop, user, record and idempotency key in
// one JSON file.

#include "fake_shop_server.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cstdio>

namespace corvela::test {

namespace {

// Written by stateJson and compared for equality in loadState, so raising it makes a file from an
// earlier run fail to load, and keepStateIn then moves that file aside.
constexpr int kStateVersion = 1;
// Applies to new hashes only. passwordMatches takes the count from the stored hash, so hashes made
// with another count still verify after a change here.
constexpr int kHashRounds = 2000;
const QString kHashScheme = QStringLiteral("pbkdf2-sha256");

// Shared by hashing and checking, so both sides agree on the digest and the 32-byte length.
// Changing either one makes stored hashes stop matching.
QByteArray derived(const QString &password, const QByteArray &salt, int rounds) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, rounds, 32);
}

std::string stateText(const QString &value) { return value.toStdString(); }
// Throws when the key is missing or its value is not a string, which is how a damaged file ends up
// in the catch of keepStateIn.
QString stateString(const Json &object, const char *key) { return QString::fromStdString(object.at(key).get<std::string>()); }
// Secrets, bodies and headers are raw bytes that need not be valid UTF-8, which a JSON string has
// to be, so they are stored as Base64.
std::string base64Of(const QByteArray &bytes) { return bytes.toBase64().toStdString(); }
QByteArray bytesOf(const Json &value) { return QByteArray::fromBase64(QByteArray::fromStdString(value.get<std::string>())); }

Json userJson(const FakeUser &user) {
    return {{"id", user.id},
            {"phone", stateText(user.phone)},
            {"passwordHash", stateText(user.passwordHash)},
            {"role", stateText(user.role)},
            {"branchId", stateText(user.branchId)},
            {"staffRole", stateText(user.staffRole)},
            {"staffId", stateText(user.staffId)},
            {"active", user.active},
            {"credentialsVersion", user.credentialsVersion}};
}

FakeUser userFrom(const Json &json) {
    FakeUser user;
    user.id = json.at("id");
    user.phone = stateString(json, "phone");
    user.passwordHash = stateString(json, "passwordHash");
    user.role = stateString(json, "role");
    user.branchId = stateString(json, "branchId");
    user.staffRole = stateString(json, "staffRole");
    user.staffId = stateString(json, "staffId");
    // Files saved before staff could be deactivated or change their PIN hold neither.
    user.active = json.value("active", true);
    user.credentialsVersion = json.value("credentialsVersion", 0);
    return user;
}

// A list or object of the shop, checked for its kind so a damaged file fails as a whole.
Json part(const Json &shop, const char *key, bool list) {
    const Json &value = shop.at(key);
    // With list true only an array passes, otherwise only an object: "orders" holding {} throws,
    // and so does "profile" holding [].
    if (list ? !value.is_array() : !value.is_object())
        throw std::runtime_error(std::string("\"") + key + "\" has the wrong kind");
    return value;
}

// The first name beside `path` that no file has: "<path>.damaged-<time>", then "-2", ...
QString asideName(const QString &path) {
    const QString base =
        path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    // Two files set aside within the same second share the base name, so the later one gets "-2".
    // The suffix is added to base and not to name, giving "-3" next rather than "-2-3".
    for (int n = 2; QFileInfo::exists(name); ++n) name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

} // namespace

// Builds "scheme$rounds$salt$key", for example "pbkdf2-sha256$2000$" followed by 24 Base64
// characters of salt, "$" and 44 of key. Base64 never contains "$", so passwordMatches can split
// on it and get exactly four parts.
QString passwordHashOf(const QString &password) {
    QByteArray salt(16, Qt::Uninitialized);
    // Fills the whole uninitialized salt: 4 values of 4 bytes are its 16 bytes. The two sizes must
    // change together.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
    return kHashScheme + QLatin1Char('$') + QString::number(kHashRounds) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(derived(password, salt, kHashRounds).toBase64());
}

// Derives the key again with the salt and rounds held in the hash and compares the results. A
// malformed hash gives false rather than an error; an empty one splits into a single part and
// stops at the size check.
bool passwordMatches(const QString &hash, const QString &password) {
    const QStringList parts = hash.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kHashScheme) return false;
    bool number = false;
    const int rounds = parts[1].toInt(&number);
    if (!number || rounds <= 0) return false;
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray given = derived(password, QByteArray::fromBase64(parts[2].toLatin1()), rounds);
    // Compared in full, whatever the first difference.
    if (expected.size() != given.size()) return false;
    char differs = 0;
    // A differing byte leaves at least one bit set and later equal bytes cannot clear it: 0x41
    // against 0x43 gives 0x02, so the result is no longer 0.
    for (qsizetype i = 0; i < given.size(); ++i) differs |= char(expected[i] ^ given[i]);
    return differs == 0;
}

// The counterpart of loadState, which reads nearly all of these keys with at() and so refuses a
// file lacking one. A key added to both needs a default there, or files from earlier runs stop
// loading.
Json FakeShopServer::stateJson() const {
    Json shops = Json::array();
    for (const FakeShop &shop : shops_) {
        Json users = Json::array();
        for (const FakeUser &user : shop.users) users.push_back(userJson(user));
        Json serials = Json::object();
        for (auto it = shop.serials.cbegin(); it != shop.serials.cend(); ++it) serials[stateText(it.key())] = it.value();
        shops.push_back({{"tenant", stateText(shop.tenant)},
                         {"profile", shop.profile},
                         {"users", std::move(users)},
                         {"orders", shop.orders.list()},
                         {"customers", shop.customers},
                         {"staff", shop.staff},
                         {"branches", shop.branches},
                         {"attendance", shop.attendance},
                         {"attendanceSettings", shop.attendanceSettings},
                         {"appearance", shop.appearance},
                         {"notifications", shop.notifications},
                         {"serials", std::move(serials)},
                         {"nextSerial", shop.nextSerial}});
    }
    Json keys = Json::array();
    for (auto it = idempotent_.cbegin(); it != idempotent_.cend(); ++it) {
        Json headers = Json::array();
        // A header is a two-element array, not an object member, so order and repeated names
        // survive. loadState reads the name at index 0 and the value at index 1.
        for (const auto &[name, value] : it->headers) headers.push_back({base64Of(name), base64Of(value)});
        keys.push_back({{"key", stateText(it.key())},
                        {"status", it->status},
                        {"body", base64Of(it->body)},
                        {"headers", std::move(headers)}});
    }
    // The signing secret too, so a session from before a restart stays signed in.
    return {{"version", kStateVersion},
            {"secret", base64Of(secret_)},
            {"nextId", nextId_},
            {"shops", std::move(shops)},
            {"idempotencyKeys", std::move(keys)}};
}

// Reports failure by throwing, and keepStateIn turns that into its message. The version comes
// first, so a file of another layout is refused before its other keys are looked at.
void FakeShopServer::loadState(const Json &state) {
    if (state.at("version").get<int>() != kStateVersion) throw std::runtime_error("an unknown version");
    // Read in full first: a file that fails halfway leaves the server as it was.
    QHash<QString, FakeShop> shops;
    for (const Json &json : state.at("shops")) {
        FakeShop shop;
        shop.tenant = stateString(json, "tenant");
        shop.profile = part(json, "profile", false);
        for (const Json &user : json.at("users")) shop.users << userFrom(user);
        shop.orders = part(json, "orders", true);
        shop.customers = part(json, "customers", true);
        shop.staff = part(json, "staff", true);
        shop.branches = part(json, "branches", true);
        shop.attendance = part(json, "attendance", true);
        shop.attendanceSettings = part(json, "attendanceSettings", false);
        shop.appearance = part(json, "appearance", false);
        shop.notifications = part(json, "notifications", true);
        for (const auto &[id, serial] : json.at("serials").items()) shop.serials.insert(QString::fromStdString(id), serial.get<qint64>());
        shop.nextSerial = json.at("nextSerial").get<qint64>();
        // Shops are keyed by tenant, so if a file lists a tenant twice the later entry replaces
        // the earlier.
        shops.insert(shop.tenant, std::move(shop));
    }
    QHash<QString, Answer> keys;
    for (const Json &json : state.at("idempotencyKeys")) {
        Answer answer{json.at("status").get<int>(), bytesOf(json.at("body")), {}};
        for (const Json &header : json.at("headers")) answer.headers.append({bytesOf(header.at(0)), bytesOf(header.at(1))});
        keys.insert(stateString(json, "key"), std::move(answer));
    }
    const QByteArray secret = bytesOf(state.at("secret"));
    // A shorter secret rejects the whole file, shops included, and the server keeps the secret it
    // already has.
    if (secret.size() < 32) throw std::runtime_error("a short signing secret");
    const qint64 nextId = state.at("nextId").get<qint64>();

    // Parsing and checks all lie above. Keep new ones there too, so that these four members still
    // change together.
    shops_ = std::move(shops);
    idempotent_ = std::move(keys);
    secret_ = secret;
    nextId_ = nextId;
}

// Returns nothing when the file is absent or loads, otherwise a message for the caller to print. A
// message does not stop the server: it carries on with the state it had, as main does by calling
// start() afterwards.
std::optional<QString> FakeShopServer::keepStateIn(const QString &path) {
    // Set before any reading, so saveState has its target whatever the outcome, including a first
    // run where the file does not exist yet.
    stateFile_ = path;
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    QString reason;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    } else {
        try {
            loadState(Json::parse(file.readAll().toStdString()));
            return std::nullopt;
        } catch (const std::exception &e) {
            reason = QString::fromUtf8(e.what());
        }
    }
    // Closed before the rename because Windows does not rename a file that is still open.
    file.close();
    const QString aside = asideName(path);
    if (!QFile::rename(path, aside))
        return QStringLiteral("fake_shop_server: cannot read the saved shops in %1 (%2) nor move it aside; "
                              "starting empty, and the file will be replaced")
            .arg(path, reason);
    return QStringLiteral("fake_shop_server: cannot read the saved shops in %1 (%2); moved it to %3 and starting empty")
        .arg(path, reason, aside);
}

// Does nothing until keepStateIn has named a file. Each call rewrites the complete state, not just
// what changed.
void FakeShopServer::saveState() {
    if (stateFile_.isEmpty()) return;
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure halfway
    // leaves the previous state file intact.
    QSaveFile file(stateFile_);
    const QByteArray bytes = QByteArray::fromStdString(stateJson().dump());
    // It holds password hashes and the signing secret.
    if (file.open(QIODevice::WriteOnly) && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        file.write(bytes) == bytes.size() && file.commit())
        return;
    // Reached when opening, setting permissions, writing all bytes or committing fails. The
    // failure is only printed, so the server keeps running with its state in memory.
    std::fprintf(stderr, "fake_shop_server: cannot save the shops to %s: %s\n", qPrintable(stateFile_),
                 qPrintable(file.errorString()));
}

} // namespace corvela::test
