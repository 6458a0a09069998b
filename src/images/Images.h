#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

// The program's built-in pictures. Nothing is read from disk.

enum class ButtonArt {
    Open,         // 50 x 50
    Save,         // 50 x 50
    PrintPlot,    // 50 x 50
    Capture,      // 50 x 50
    Logo,         // 98 x 60, normal state only
    ZoomIn,       // 35 x 30
    ZoomOut,      // 35 x 30
    Measure,      // 35 x 30, shared by "Measure F" and "Measure P"
    Grid,         // 35 x 30
    Samples,      // 35 x 30
    Filter,       // 35 x 30
    PlotFlow,     // 50 x 50
    PlotVolume,   // 50 x 50
    PlotPressure, // 50 x 50
    Record,       // 70 x 70
    Stop,         // 70 x 70
    Settings,     // 70 x 70
    Clear,        // 70 x 70
    Upload,       // 70 x 70
};

// Pressed is also the latched ("on") look of the toggle buttons.
enum class ArtState { Normal, Hover, Pressed };

enum class MenuArt { Open, Save, Print }; // 16 x 15

// 280 x 70
// NothingSent: an entry stopped the Download before anything went to the meter.
enum class SettingsArt {
    MeterRead,
    MeterNotReadable,
    SettingsWritten,
    PartlyWritten,
    NotWritten,
    NothingSent,
};

wxSize ButtonArtSize(ButtonArt art);
wxBitmap ButtonPicture(ButtonArt art, ArtState state = ArtState::Normal);
wxBitmap MenuPicture(MenuArt art);
wxBitmap SettingsPicture(SettingsArt art);
wxBitmap TipPicture();                           // tip 5's own picture, 70 x 70
wxBitmap SplashPicture(const wxString& version); // 640 x 540, "Version " + version
wxIcon AppIcon();                                // "anIcon"
