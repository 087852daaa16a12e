#include "platform/vb/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace vb {

namespace {
double Dpi(bool horizontal)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = app->primaryScreen())
            return horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return 96.0;
}
} // namespace

double TwipsPerPixelX() { return 1440.0 / Dpi(true); }
double TwipsPerPixelY() { return 1440.0 / Dpi(false); }
int TwipsToPixelsX(double twips) { return int(std::lround(twips / TwipsPerPixelX())); }
int TwipsToPixelsY(double twips) { return int(std::lround(twips / TwipsPerPixelY())); }
double PixelsToTwipsX(int pixels) { return pixels * TwipsPerPixelX(); }
double PixelsToTwipsY(int pixels) { return pixels * TwipsPerPixelY(); }

} // namespace vb
