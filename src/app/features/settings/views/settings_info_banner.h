#pragma once

#include <QFrame>

namespace corvela {

// An information banner: an info icon and a wrapped text on a pale tint of the primary
// colour.
class SettingsInfoBanner : public QFrame {
    Q_OBJECT
public:
    SettingsInfoBanner(const QString &text, QWidget *parent = nullptr);
};

} // namespace corvela
