#pragma once
// Registers with the shell the organisation settings dialogs that the main menu opens: special
// permissions, office grants and preparers for other departments. (The position-category
// dialog has no menu item; its opener is ShowPositionCategoryDialog.)

void RegisterOrganisationSettingDialogs();
