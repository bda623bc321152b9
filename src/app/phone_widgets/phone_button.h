#pragma once

#include <QPushButton>

namespace corvela {

// The phone's buttons: filled (the default), outlined, text and floating. While busy a
// button is disabled and shows its busy label, so a second press does nothing.
class PhoneButton : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { Filled, Outlined, Text, Floating };
    PhoneButton(const QString &text, Kind kind = Kind::Filled, QWidget *parent = nullptr);

    // Shows the text as written, "&" included (hides QAbstractButton's, which would take
    // it as a mnemonic).
    void setText(const QString &text);

    Kind kind() const { return kind_; }
    void setBusy(bool busy, const QString &busyLabel = {});
    // Shows one Material Icons glyph instead of text (floating buttons).
    void setGlyph(char16_t glyph);
    bool busy() const { return busy_; }

private:
    Kind kind_;
    QString idleText_;
    bool busy_ = false;
};

} // namespace corvela
