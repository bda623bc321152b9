/*
 * Carries a failure's code, text and field errors, and picks the words to show or log for it.
 * apiErrorMessage() chooses by code for the interface, while errorText() takes a caught exception
 * of any type.
 */
#include "core/network/api_error.h"

#include "core/errors.h"

namespace corvela {

namespace {
std::string describe(int code, const QString &message) {
    return (QStringLiteral("ApiError(") + QString::number(code) + QStringLiteral("): ") + message)
        .toStdString();
}
} // namespace

ApiError::ApiError(int code, QString message, FieldErrors data, bool hasStatus)
    : std::runtime_error(describe(code, message)), code_(code), message_(std::move(message)),
      data_(std::move(data)), hasStatus_(hasStatus) {}

QString ApiError::toString() const { return QString::fromStdString(what()); }

QString apiErrorMessage(const ApiError &error) {
    switch (error.code()) {
    case 401: return QStringLiteral("Session expired. Please log in again.");
    case 403: return QStringLiteral("Ask a manager \u2014 admin only.");
    case 404: return QStringLiteral("Not found. Pull to refresh.");
    case 409:
    // Shows the error's own message even when field errors came with it.
    case ApiError::kOffline: return error.message();
    default:
        // Just the first field error is shown; codes without a case of their own, kShopChanged
        // among them, end here.
        if (!error.data().empty()) return error.data().front().second;
        return error.message();
    }
}

QString errorText(const std::exception_ptr &error) {
    try {
        // Needs a non-null pointer. The handlers below run from specific to general, since
        // ApiError is also a std::exception and its what() would add the code.
        std::rethrow_exception(error);
    } catch (const ApiError &e) {
        return e.message();
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace corvela
