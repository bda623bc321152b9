#pragma once

#include <QAbstractButton>
#include <QColor>

namespace corvela {

// A round, borderless button that draws one Material Icons glyph; its tooltip is also
// its accessible name.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    IconButton(char16_t glyph, const QString &tooltip, QWidget *parent = nullptr, int size = 40);
    void setGlyph(char16_t glyph);
    char16_t glyphCode() const { return glyph_; }
    // The glyph colour; the theme's text colour when unset.
    void setGlyphColor(QColor color);
    void setFill(QColor fill);
    // Glyph in the theme's primary colour and the fill that colour at this alpha (0 none).
    void setPrimaryTint(double fillAlpha);
    void setRotation(double degrees);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char16_t glyph_;
    int size_;
    QColor color_;
    QColor fill_ = Qt::transparent;
    double rotation_ = 0;
    bool primaryTint_ = false;
    double fillAlpha_ = 0;
};

} // namespace corvela
