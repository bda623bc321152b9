#pragma once

#include <QWidget>

namespace corvela {

// The whole application when a build setting is invalid, or when start-up failed: a
// title and the message, centred, with no controls and no way on.
class ConfigurationErrorApp : public QWidget {
    Q_OBJECT
public:
    explicit ConfigurationErrorApp(const QString &message, QWidget *parent = nullptr);
    // The same screen under another title (a start-up that failed after the check).
    ConfigurationErrorApp(const QString &title, const QString &message, QWidget *parent = nullptr);
    QString message() const { return message_; }

    static const QString kTitle;
    static const QString kStartupFailedTitle;

private:
    QString message_;
};

} // namespace corvela
