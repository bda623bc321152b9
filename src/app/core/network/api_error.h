#pragma once

#include <QString>

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace corvela {

// Field name to message, in the order the server sent them.
using FieldErrors = std::vector<std::pair<QString, QString>>;

// The one error the service layer throws for server and network failures.
class ApiError : public std::runtime_error {
public:
    static constexpr int kOffline = -1;
    static constexpr int kShopChanged = -2;

    ApiError(int code, QString message, FieldErrors data = {}, bool hasStatus = false);

    int code() const noexcept { return code_; }
    const QString &message() const noexcept { return message_; }
    const FieldErrors &data() const noexcept { return data_; }
    // True when the server answered with this status; false for transport failures
    // (offline, cancelled, refused certificate) and for the shop-change guard.
    bool hasStatus() const noexcept { return hasStatus_; }

    // "ApiError(" + code + "): " + message
    QString toString() const;

private:
    int code_;
    QString message_;
    FieldErrors data_;
    bool hasStatus_;
};

// The short text the interfaces show for an error.
QString apiErrorMessage(const ApiError &error);

// The text of any failure, for the log and for a stored operation's last error.
QString errorText(const std::exception_ptr &error);

} // namespace corvela
