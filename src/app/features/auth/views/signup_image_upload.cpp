/*
 * Paints a fixed square button by hand, from back to front: ring, disc, camera, caption; clicks
 * come from the base class.
 */
#include "features/auth/views/signup_image_upload.h"

#include "features/auth/views/auth_palette.h"
#include "features/auth/views/dotted_circle_painter.h"
#include "phone_widgets/phone_style.h"

#include <QPainter>

namespace corvela::auth {

namespace {
constexpr char16_t kCamera = 0xE412;
}

SignupImageUpload::SignupImageUpload(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("signupImageUpload"));
    setText(QStringLiteral("Upload"));
    setAccessibleName(QStringLiteral("Upload"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSize, kSize);
}

void SignupImageUpload::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    DottedCirclePainter::paint(p, kSize);
    // The inset of 6 on each side leaves a disc 108 across in the 120 tile.
    const QRectF disc = QRectF(rect()).adjusted(6, 6, -6, -6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF1, 0xF1, 0xF1));
    p.drawEllipse(disc);
    // The disc was drawn without a pen, but text needs one.
    p.setPen(kAuthGrey);
    p.setFont(phoneIconFont(30));
    // With disc.top() at 6, the camera takes 32 to 64 and the caption 66 to 86.
    p.drawText(QRectF(disc.left(), disc.top() + 26, disc.width(), 32), Qt::AlignCenter, glyph(kCamera));
    p.setFont(phoneFont(13, 700));
    p.drawText(QRectF(disc.left(), disc.top() + 60, disc.width(), 20), Qt::AlignCenter, text());
}

} // namespace corvela::auth
