/*
 * Lets the user settle on one hex colour by typing it or tapping a swatch. The text field holds
 * the only copy of the choice: swatches write into it, the sample reads it whenever it paints, and
 * a text change clears the error and asks for that repaint. The button and the Return key both
 * lead to useTyped, which either puts an error on the field or answers the sheet. pick wraps all
 * this in a coroutine and turns the sheet's QVariant into an optional string.
 */
#include "features/settings/views/colour_picker_sheet.h"

#include "features/settings/models/hex_colour.h"
#include "features/settings/models/shop_appearance.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/phone_text_field.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace corvela {

namespace {

// Stands in while the field holds no valid code: the sample paints it and the empty field shows it
// as a placeholder. It is not answered by default, since useTyped checks the typed text itself.
const QString kFallback = QStringLiteral("#B84E2F");

// The typed colour with a label in whichever of black and white reads on it.
class ColourSample : public QWidget {
public:
    // Keeps a pointer to the field instead of a colour, so the field has to exist first and stay
    // alive as long as the sample can paint.
    ColourSample(const PhoneTextField *field, QWidget *parent) : QWidget(parent), field_(field) {
        setObjectName(QStringLiteral("colourSample"));
        setFixedHeight(64);
    }
    // Text that fails isHexColour, as happens halfway through typing, gives kFallback, so there is
    // a colour to paint after each keystroke.
    QColor colour() const {
        const QString text = field_->text();
        return ShopAppearance::color(isHexColour(text) ? text : kFallback);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = colour();
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 16, 16);
        p.setPen(ShopAppearance::foreground(fill));
        p.setFont(phoneFont(15, 700));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Readable button label"));
    }

private:
    const PhoneTextField *field_;
};

class SwatchButton : public QAbstractButton {
public:
    SwatchButton(const QString &hex, QWidget *parent) : QAbstractButton(parent), hex_(hex) {
        // mid(1) drops the leading #, so "#B84E2F" gives the object name "swatch-B84E2F".
        setObjectName(QStringLiteral("swatch-") + hex.mid(1));
        setAccessibleName(hex);
        setToolTip(hex);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xE6, 0xE0, 0xD6), 1));
        p.setBrush(ShopAppearance::color(hex_));
        // The inset of 2 leaves a 36 px circle in the 40 px button and keeps its outline from
        // being cut off at the widget's edge.
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }

private:
    QString hex_;
};

} // namespace

const QStringList ColourPickerSheet::kSwatches{
    QStringLiteral("#B84E2F"), QStringLiteral("#243B32"), QStringLiteral("#F5C8AE"), QStringLiteral("#3F413B"),
    QStringLiteral("#EAC96C"), QStringLiteral("#8F445E"), QStringLiteral("#402E3B"), QStringLiteral("#F2C5CF"),
    QStringLiteral("#6B4B37"), QStringLiteral("#C8D9BB")};
const QString ColourPickerSheet::kFormatMessage = QStringLiteral("Enter # followed by six hex digits.");

ColourPickerSheet::ColourPickerSheet(QWidget *place, const QString &name, const QString &current)
    : BottomSheet(place) {
    setObjectName(QStringLiteral("colourPicker"));
    QVBoxLayout *col = contentLayout();
    col->setSpacing(14);
    auto *title = new QLabel(name + QStringLiteral(" color"), sheet());
    title->setObjectName(QStringLiteral("pickerTitle"));
    title->setFont(phoneFont(18, 800));
    col->addWidget(title);
    field_ = new PhoneTextField(QStringLiteral("Hex color"), sheet());
    field_->setObjectName(QStringLiteral("hexField"));
    field_->edit()->setPlaceholderText(kFallback);
    // The first text goes in before textChanged is connected, because the handler uses sample_,
    // which is created on the next line.
    field_->edit()->setText(current);
    sample_ = new ColourSample(field_, sheet());
    col->addWidget(sample_);
    col->addWidget(field_);
    connect(field_->edit(), &QLineEdit::textChanged, this, [this] {
        field_->setError(std::nullopt);
        sample_->update();
    });
    connect(field_->edit(), &QLineEdit::returnPressed, this, &ColourPickerSheet::useTyped);
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    for (int i = 0; i < kSwatches.size(); ++i) {
        auto *swatch = new SwatchButton(kSwatches[i], sheet());
        const QString hex = kSwatches[i];
        // A tap only fills the field. The textChanged handler then refreshes the sample, and the
        // choice still has to be confirmed.
        connect(swatch, &QAbstractButton::clicked, this, [this, hex] { field_->edit()->setText(hex); });
        // Fills row by row, five to a row: index 7 lands in row 1, column 2.
        grid->addWidget(swatch, i / 5, i % 5, Qt::AlignCenter);
    }
    col->addLayout(grid);
    use_ = new PhoneButton(QStringLiteral("Use this color"), PhoneButton::Kind::Filled, sheet());
    use_->setObjectName(QStringLiteral("useColour"));
    connect(use_, &QPushButton::clicked, this, &ColourPickerSheet::useTyped);
    col->addWidget(use_);
}

// The cast holds because the constructor stores a ColourSample in sample_; the header can only
// name it as a QWidget, since the class is local to this file.
QColor ColourPickerSheet::sample() const { return static_cast<ColourSample *>(sample_)->colour(); }

// Invalid text keeps the sheet open, with an error that the next edit clears. Valid text such as
// "#b84e2f" is answered as "#B84E2F".
void ColourPickerSheet::useTyped() {
    const QString text = field_->text();
    if (!isHexColour(text)) {
        field_->setError(kFormatMessage);
        return;
    }
    answer(text.toUpper());
}

QCoro::Task<std::optional<QString>> ColourPickerSheet::pick(QWidget *place, QString name, QString current) {
    auto *sheet = new ColourPickerSheet(place, name, current);
    const QVariant chosen = co_await sheet->run();
    // An invalid QVariant means the sheet closed without an answer from useTyped.
    if (!chosen.isValid()) co_return std::nullopt;
    co_return chosen.toString();
}

} // namespace corvela
