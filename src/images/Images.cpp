// Placeholder pictures: replaced by the drawn set.
#include "images/Images.h"

wxSize ButtonArtSize(ButtonArt art) {
    switch (art) {
    case ButtonArt::Logo: return {98, 60};
    case ButtonArt::ZoomIn: case ButtonArt::ZoomOut: case ButtonArt::Measure:
    case ButtonArt::Grid: case ButtonArt::Samples: case ButtonArt::Filter: return {35, 30};
    case ButtonArt::Record: case ButtonArt::Stop: case ButtonArt::Settings:
    case ButtonArt::Clear: case ButtonArt::Upload: return {70, 70};
    default: return {50, 50};
    }
}
wxBitmap ButtonPicture(ButtonArt art, ArtState) { return wxBitmap(ButtonArtSize(art)); }
wxBitmap MenuPicture(MenuArt) { return wxBitmap(16, 15); }
wxBitmap SettingsPicture(SettingsArt) { return wxBitmap(280, 70); }
wxBitmap TipPicture() { return wxBitmap(70, 70); }
wxBitmap SplashPicture() { return wxBitmap(640, 540); }
wxIcon AppIcon() { return wxIcon(); }
