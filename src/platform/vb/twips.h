#pragma once
// Twips, the unit every size and position in the dialogs' layouts is given in: 1440 twips per
// logical inch, so 15 twips per pixel on a 96-dpi screen.

namespace vb {

double TwipsPerPixelX();
double TwipsPerPixelY();
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
double PixelsToTwipsX(int pixels);
double PixelsToTwipsY(int pixels);

} // namespace vb
