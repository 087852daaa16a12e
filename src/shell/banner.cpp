#include "shell/banner.h"

#include "platform/vb/twips.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPictureWidth = 1028;
constexpr int kPictureHeight = 54;
constexpr double kStripHeightTwips = 810;
constexpr double kSliceLeft = 8850;
constexpr double kSliceWidth = 300;
constexpr double kRightEndWidth = 4000;
constexpr int kMostSlices = 10000;

// Top to bottom: the banner's colours. The strip behind the picture uses the same ones, so
// any part of it that no copy covers matches the picture.
QLinearGradient bannerGradient(double height)
{
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0.0, QColor(0x2b, 0x5f, 0x9e));
    gradient.setColorAt(0.55, QColor(0x1f, 0x4b, 0x82));
    gradient.setColorAt(1.0, QColor(0x16, 0x38, 0x63));
    return gradient;
}

QImage drawBanner()
{
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), bannerGradient(kPictureHeight));
    // A few light waves on the left that fade out before the slice; from the slice on the
    // picture is even, so repeating and stretching it leaves no seams.
    for (int i = 0; i < 5; ++i) {
        QPainterPath wave;
        const double y = 14 + 8 * i;
        wave.moveTo(0, y + 6);
        wave.cubicTo(120, y - 10, 260, y + 16, 560, y - 2);
        QLinearGradient fade(0, 0, 560, 0);
        fade.setColorAt(0.0, QColor(255, 255, 255, 90 - 12 * i));
        fade.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setPen(QPen(QBrush(fade), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }
    p.end();
    return image;
}

} // namespace

const QImage& BannerImage()
{
    static const QImage image = drawBanner();
    return image;
}

QList<BannerCopy> BannerCopies(double stripWidth, double stripHeight, const QSizeF& pictureSize)
{
    QList<BannerCopy> copies;
    for (int i = 1; i <= kMostSlices && stripWidth - kRightEndWidth > kSliceLeft + kSliceWidth * i; ++i) {
        copies.append(BannerCopy{QRectF(kSliceLeft, 0, kSliceWidth, pictureSize.height()),
                                 QRectF(kSliceLeft + kSliceWidth * i, 0, kSliceWidth, stripHeight)});
    }
    copies.append(BannerCopy{QRectF(kSliceLeft, 0, pictureSize.width(), pictureSize.height()),
                             QRectF(stripWidth - kRightEndWidth, 0, kRightEndWidth, stripHeight)});
    return copies;
}

BannerStrip::BannerStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    setFixedHeight(vb::TwipsToPixelsY(kStripHeightTwips));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BannerStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), bannerGradient(height()));
    const QImage& picture = BannerImage();
    p.drawImage(0, 0, picture);

    // Twips to this strip's pixels, and the picture's twips to its own pixels.
    const double tx = vb::TwipsPerPixelX();
    const double ty = vb::TwipsPerPixelY();
    const QSizeF pictureTwips(picture.width() * tx, picture.height() * ty);
    for (const BannerCopy& copy : BannerCopies(width() * tx, height() * ty, pictureTwips)) {
        const QRectF source(copy.source.x() / tx, copy.source.y() / ty, copy.source.width() / tx,
                            copy.source.height() / ty);
        const QRectF target(copy.target.x() / tx, copy.target.y() / ty, copy.target.width() / tx,
                            copy.target.height() / ty);
        // A source that runs past the picture's edge is cut there, and the target with it in
        // proportion; the strip's own colours show in the rest.
        const QRectF inside = source.intersected(QRectF(picture.rect()));
        if (inside.isEmpty())
            continue;
        const double scaleX = target.width() / source.width();
        const double scaleY = target.height() / source.height();
        const QRectF cutTarget(target.x() + (inside.x() - source.x()) * scaleX,
                               target.y() + (inside.y() - source.y()) * scaleY, inside.width() * scaleX,
                               inside.height() * scaleY);
        p.drawImage(cutTarget, picture, inside);
    }
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(bannerGradient(size));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont font = painter.font();
        font.setPixelSize(size * 3 / 4);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("衡"));
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
