/*
 * Hands out the program's pictures as bitmaps, drawing each on first request and keeping it for
 * later calls. The public picture functions turn their arguments into a key and give Cached a
 * lambda that draws, which runs only when the key is new. Buttons are composed here from a tile
 * and a glyph, while menu, settings, tip and splash pictures come from the scene functions. The
 * stored bitmaps are shared state, emptied when wx shuts down its modules.
 */
#include "images/Images.h"

#include <algorithm>
#include <map>

#include <wx/module.h>

#include "images/Glyphs.h"
#include "images/Scenes.h"
#include "images/SvgKit.h"

namespace {

// Rendered pictures, kept until wx shuts down (bitmaps must not outlive the toolkit).
std::map<int, wxBitmap>& Cache() {
    static std::map<int, wxBitmap> cache;
    return cache;
}

class ImagesModule : public wxModule {
  public:
    bool OnInit() override { return true; }
    // wx calls this while it is still alive. Without it the static map would release its bitmaps
    // only after main has ended.
    void OnExit() override { Cache().clear(); }

  private:
    wxDECLARE_DYNAMIC_CLASS(ImagesModule);
};
// Puts the class in wx's class table, where wx looks for modules to create at start-up.
wxIMPLEMENT_DYNAMIC_CLASS(ImagesModule, wxModule);

template <class Draw> wxBitmap Cached(int key, Draw draw) {
    auto& cache = Cache();
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, draw()).first;
    return it->second;
}

// Where the tile sits in a picture. Pictures with a label under them keep their lowest rows
// clear, because the button writes its label over them; the 70 x 70 pictures keep their
// tile inside the middle 50 x 50 (settings: 70 x 50) that their smaller buttons show.
struct TileBox {
    double x, y, w, h, r, inset;
};

TileBox TileFor(ButtonArt art) {
    const wxSize size = ButtonArtSize(art);
    // Settings is 70 wide as well, so it has to be tested before the general case below.
    if (art == ButtonArt::Settings) return {3.5, 12.5, 63, 45, 9, 5};
    // 12.5 + 45 = 57.5, which keeps the tile between 10 and 60, the middle 50.
    if (size.x == 70) return {12.5, 12.5, 45, 45, 9, 5.5};
    if (size.x == 35) return {1.5, 0.5, 32, 23, 5, 2};
    return {6.5, 1.5, 37, 36, 7, 4};
}

std::string Tile(ArtState state, const TileBox& b) {
    const std::string rect = art::RectAttrs(b.x, b.y, b.w, b.h, b.r);
    switch (state) {
    case ArtState::Normal:
        return "<defs>" + art::VGradient("tn", "#FFFFFF", "#E1E5EC") + "</defs>" + "<rect" +
               art::RectAttrs(b.x, b.y + 1, b.w, b.h, b.r) +
               " fill=\"#1B2233\" fill-opacity=\".15\"/>" + "<rect" + rect +
               " fill=\"url(#tn)\" stroke=\"#A3A9B7\" stroke-width=\"1\"/>";
    case ArtState::Hover:
        return "<defs>" + art::VGradient("th", "#FFFFFF", "#E3EDFC") + "</defs>" + "<rect" +
               art::RectAttrs(b.x - 1, b.y - 1, b.w + 2, b.h + 2, b.r + 1) +
               " fill=\"none\" stroke=\"#4A86E8\" stroke-opacity=\".35\" stroke-width=\"2\"/>" +
               "<rect" + rect + " fill=\"url(#th)\" stroke=\"#2F6FD8\" stroke-width=\"1\"/>";
    case ArtState::Pressed:
        // The dark strip lies over the tile's top, inset 0.6, half the outline's width. Its height
        // is 30% of the tile but at most 9: 6.9 on a tile 23 high, 9 on one of 36.
        return "<defs>" + art::VGradient("tp", "#A3BDE8", "#D3E0F5") +
               art::VGradient("ts", "#0B1A3A", "#0B1A3A", 0.3, 0) + "</defs>" + "<rect" + rect +
               " fill=\"url(#tp)\" stroke=\"#1E46A0\" stroke-width=\"1.2\"/>" + "<rect" +
               art::RectAttrs(b.x + 0.6, b.y + 0.6, b.w - 1.2, std::min(b.h * 0.3, 9.0), b.r) +
               " fill=\"url(#ts)\"/>";
    }
    return {};
}

std::string LogoSvg() {
    std::string body = art::Place(art::LogoMark("lg"), 1, 3, 1.0);
    double width = 0;
    // This call only measures; its drawing is dropped. The width of about 46.9 in a room of 97 -
    // 46 = 51 puts the word's left edge near 48.
    art::LogoLetters(0, 0, 17, 4.6, "#000", &width);
    const double left = 46, room = 97 - left;
    body += art::LogoLetters(left + (room - width) / 2, 14.5, 17, 4.6, "#1E46A0", nullptr);
    body += "<path d=\"M" + art::Num(left + 1) +
            " 41.5H95\" stroke=\"#128C9E\" "
            "stroke-width=\"2\" stroke-linecap=\"round\"/>";
    return art::Document(98, 60, body);
}

wxBitmap DrawButton(ButtonArt art, ArtState state) {
    const wxSize size = ButtonArtSize(art);
    if (art == ButtonArt::Logo) return art::Render(LogoSvg(), size);
    const TileBox box = TileFor(art);
    const art::Glyph glyph = art::ButtonGlyph(art);
    // The smaller ratio fits both ways. Open: min(29 / 32, 28 / 32) = 0.875, so the glyph is 28
    // square and lands at 11, 5.5.
    const double scale =
        std::min((box.w - 2 * box.inset) / glyph.width, (box.h - 2 * box.inset) / glyph.height);
    const double gx = box.x + (box.w - glyph.width * scale) / 2;
    const double gy =
        box.y + (box.h - glyph.height * scale) / 2 + (state == ArtState::Pressed ? 0.8 : 0);
    return art::Render(
        art::Document(size.x, size.y, Tile(state, box) + art::Place(glyph.body, gx, gy, scale)),
        size);
}

// Button keys reach 182 (Upload, pressed: 18 * 10 + 2) and so stay below kMenus. A new group needs
// a range of its own.
enum CacheGroup {
    kButtons = 0,
    kMenus = 1000,
    kSettings = 2000,
    kTip = 3000,
    kSplash = 4000,
    kIcon = 5000
};

} // namespace

// TileFor chooses its box by these widths, so a new size needs a matching tile there.
wxSize ButtonArtSize(ButtonArt art) {
    switch (art) {
    case ButtonArt::Logo:
        return {98, 60};
    case ButtonArt::ZoomIn:
    case ButtonArt::ZoomOut:
    case ButtonArt::Measure:
    case ButtonArt::Grid:
    case ButtonArt::Samples:
    case ButtonArt::Filter:
        return {35, 30};
    case ButtonArt::Record:
    case ButtonArt::Stop:
    case ButtonArt::Settings:
    case ButtonArt::Clear:
    case ButtonArt::Upload:
        return {70, 70};
    default:
        return {50, 50};
    }
}

wxBitmap ButtonPicture(ButtonArt art, ArtState state) {
    // The logo has one look only.
    if (art == ButtonArt::Logo) state = ArtState::Normal;
    const int key = kButtons + static_cast<int>(art) * 10 + static_cast<int>(state);
    return Cached(key, [=] { return DrawButton(art, state); });
}

wxBitmap MenuPicture(MenuArt art) {
    return Cached(kMenus + static_cast<int>(art), [=] { return art::DrawMenu(art); });
}

wxBitmap SettingsPicture(SettingsArt art) {
    return Cached(kSettings + static_cast<int>(art), [=] { return art::DrawSettings(art); });
}

wxBitmap TipPicture() {
    return Cached(kTip, [] { return art::DrawTip(); });
}

wxBitmap SplashPicture(const wxString& version) {
    // The lambda is used up within this call, so holding version by reference is enough.
    return Cached(kSplash, [&version] { return art::DrawSplash(version); });
}

wxIcon AppIcon() {
    // The bitmap is cached and the icon made anew per call. 40 * 0.8 = 32 fills the picture.
    const wxBitmap picture = Cached(kIcon, [] {
        return art::Render(art::Document(32, 32, art::Place(art::LogoMark("ic"), 0, 0, 0.8)),
                           wxSize(32, 32));
    });
    wxIcon icon;
    icon.CopyFromBitmap(picture);
    return icon;
}
