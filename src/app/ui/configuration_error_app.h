#pragma once

#include <QWidget>

namespace corvela {

// The whole application when a build setting is invalid: a title and the message,
// centred, with no controls and no way on.
class ConfigurationErrorApp : public QWidget {
    Q_OBJECT
public:
    explicit ConfigurationErrorApp(const QString &message, QWidget *parent = nullptr);
    QString message() const { return message_; }

    static const QString kTitle;

private:
    QString message_;
};

} // namespace corvela
