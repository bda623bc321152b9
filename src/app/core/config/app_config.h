#pragma once

#include <QString>

#include <optional>

namespace corvela {

class AppConfig {
public:
    static QString serverBaseUrl();
    static QString supportEmail();
    // One extra CA certificate (PEM file) that test and demo builds trust; empty otherwise.
    static QString extraCaCertPath();

    // The message of the first failed check of the two build settings, or nothing.
    static std::optional<QString> configurationError();
    // The same check on given values.
    static std::optional<QString> configurationErrorFor(const QString &serverBaseUrl,
                                                        const QString &supportEmail);

    static const QString kServerMessage;
    static const QString kSupportMessage;
};

} // namespace corvela
