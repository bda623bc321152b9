#pragma once

#include <QWidget>

namespace corvela::desk {

// A form field: its label above the input, the input at full width, help text under it.
class Field : public QWidget {
    Q_OBJECT
public:
    Field(const QString &label, QWidget *input, const QString &help = {}, QWidget *parent = nullptr);
    QWidget *input() const { return input_; }

private:
    QWidget *input_;
};

} // namespace corvela::desk
