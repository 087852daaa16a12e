#pragma once
// The lines of the program's lists and trees are as high as a line of Chinese text in their
// font, whatever they hold. A line of codes or Latin letters alone would be measured in the
// Latin font, lower than the Chinese face the other lines fall back to; a view that measures
// one line for all (which keeps thousands of lines quick to lay out) would then squeeze every
// line to it, or let every line jump in height as that line comes and goes.

#include <QStyleOptionViewItem>

// The height the style gives the line `line` describes (its font, check box and picture as the
// view set them) were its text a line of Chinese.
int ChineseLineHeight(const QStyleOptionViewItem& line);
