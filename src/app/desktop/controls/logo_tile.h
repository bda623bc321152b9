#pragma once

#include <QWidget>

namespace corvela::desk {

// The brand's logo: a rounded square in the action colour with the white
// washing-machine glyph.
class LogoTile : public QWidget {
    Q_OBJECT
public:
    LogoTile(int size, int radius, int glyphSize, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int radius_;
    int glyphSize_;
};

} // namespace corvela::desk
