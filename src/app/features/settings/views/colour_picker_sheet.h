#pragma once

#include "phone_widgets/bottom_sheet.h"

#include <optional>

namespace corvela {

class PhoneTextField;
class PhoneButton;

// The bottom sheet that picks one colour of a custom palette: a sample with readable
// text, the hex field, ten swatches and "Use this color".
class ColourPickerSheet : public BottomSheet {
    Q_OBJECT
public:
    static const QStringList kSwatches;
    static const QString kFormatMessage;

    ColourPickerSheet(QWidget *place, const QString &name, const QString &current);

    // The chosen code, upper-cased, or nothing when the sheet was dismissed.
    static QCoro::Task<std::optional<QString>> pick(QWidget *place, QString name, QString current);

    PhoneTextField *field() const { return field_; }
    PhoneButton *useButton() const { return use_; }
    // The colour the sample shows now.
    QColor sample() const;

private:
    void useTyped();

    PhoneTextField *field_;
    PhoneButton *use_;
    QWidget *sample_;
};

} // namespace corvela
