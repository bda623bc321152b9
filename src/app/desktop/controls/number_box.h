#pragma once

#include <QLineEdit>

#include <optional>

namespace corvela::desk {

// A text box that holds an optional number. Typed or pasted text is read when the
// user commits it (Enter or leaving the box): spaces, thousands commas and a currency
// sign are ignored, the number is rounded on its decimal digits (halves away from zero)
// and kept within the limits; an empty box holds no value; unreadable text brings the
// last value back.
class NumberBox : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberBox(QWidget *parent = nullptr, int decimals = 2);

    struct Reading {
        bool readable = false;         // false: the text is not a number
        std::optional<double> value;   // none for an empty text
    };
    // How a text reads with these settings; the box's own behaviour in one place.
    static Reading read(const QString &text, int decimals, std::optional<double> minimum,
                        std::optional<double> maximum);

    std::optional<double> value() const { return value_; }
    void setValue(std::optional<double> value);
    void setMinimum(std::optional<double> minimum) { minimum_ = minimum; }
    void setMaximum(std::optional<double> maximum) { maximum_ = maximum; }
    int decimals() const { return decimals_; }
    // With strict decimals, a value typed with more decimal places than the box shows
    // is kept as typed, so that a form can refuse it rather than have it rounded away.
    void setStrictDecimals(bool strict) { strict_ = strict; }

signals:
    void valueChanged(std::optional<double> value);

private:
    void commit();
    int decimals_;
    std::optional<double> minimum_, maximum_;
    std::optional<double> value_;
    bool strict_ = false;
};

} // namespace corvela::desk
