#pragma once

// The pictures that are not buttons: menu items, settings status banners, the tip picture
// and the splash screen.

#include <wx/bitmap.h>

#include "images/Images.h"

namespace art {

wxBitmap DrawMenu(MenuArt art);
wxBitmap DrawSettings(SettingsArt art);
wxBitmap DrawTip();
wxBitmap DrawSplash(const wxString& version);

} // namespace art
