#pragma once
// The banner across the top of the main window: a picture of 1028 × 54 pixels whose left part
// stays at its natural size, whose middle is stretched by repeating a 300-twip slice, and
// whose right end is drawn into the last 4000 twips of the strip, however wide the window.

#include <QIcon>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

// The banner picture, drawn by the program.
const QImage& BannerImage();

// The program's window icon, in the banner's colours.
QIcon ProgramIcon();

// One copy of a part of the picture onto the strip; all in twips.
struct BannerCopy {
    QRectF source; // in the picture
    QRectF target; // on the strip
};

// The copies that go over the picture drawn at its natural size from the left edge, for a
// strip of the given inner size and a picture of the given natural size, in drawing order:
// the slice at x = 8850 (300 wide) repeated at 8850 + 300·i for i = 1, 2, ... while the strip is
// wider than 4000 + 8850 + 300·i (at most 10000 times), then the picture from x = 8850 on
// (with the picture's own width and height) into the strip's last 4000 twips.
QList<BannerCopy> BannerCopies(double stripWidth, double stripHeight, const QSizeF& pictureSize);

// The strip (the main window's Picture1): 810 twips high, as wide as the window.
class BannerStrip : public QWidget {
    Q_OBJECT
public:
    explicit BannerStrip(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
