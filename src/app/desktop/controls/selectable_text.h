#pragma once

#include <QLabel>

namespace corvela::desk {

// Read-only text the user can select with mouse or keyboard and copy.
class SelectableText : public QLabel {
    Q_OBJECT
public:
    explicit SelectableText(const QString &text = {}, QWidget *parent = nullptr);
};

} // namespace corvela::desk
