#pragma once
// What the real message boxes do to their size.

class QMessageBox;

namespace ui {

// Widens a message box so that its title shows whole in the title bar, however short its text.
void WidenForTitle(QMessageBox& box);

} // namespace ui
