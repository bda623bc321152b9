#pragma once

#include <QWidget>

namespace corvela::desk {

class SelectableText;

// A read-only row: the label in a 130 px column, the value as selectable text ("—" when
// empty), strong when bold.
class FieldRow : public QWidget {
    Q_OBJECT
public:
    FieldRow(const QString &label, const QString &value, bool bold = false, QWidget *parent = nullptr);
    QString valueText() const;
    void setValue(const QString &value);

private:
    SelectableText *value_;
};

} // namespace corvela::desk
