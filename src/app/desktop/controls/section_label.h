#pragma once

#include <QLabel>

namespace corvela::desk {

// A group heading in capitals: 11, weight 700, spaced letters, tertiary text; more space
// above it than below.
class SectionLabel : public QLabel {
    Q_OBJECT
public:
    explicit SectionLabel(const QString &text, QWidget *parent = nullptr);
};

} // namespace corvela::desk
