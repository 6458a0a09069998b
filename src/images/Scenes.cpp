/*
 * Draws the menu symbols and the larger pictures. Each public function has an SVG document put
 * together as text and renders it at the size of its design box; the settings and splash pictures
 * then go to Letter together with their words. The meter, mark, lettering and folder are borrowed
 * from the glyph functions and placed by offset and scale, so the gradient ids within one document
 * must not collide.
 */
#include "images/Scenes.h"

#include <cmath>
#include <numbers>

#include "images/Glyphs.h"
#include "images/SvgKit.h"

namespace art {

namespace {

// Menu items are drawn straight on the 16 x 15 pixel grid, lines on half pixels.
const char* const kMenuOpen = R"svg(
<defs>
<linearGradient id="a" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#F6C75E"/><stop offset="1" stop-color="#E0961C"/></linearGradient>
<linearGradient id="b" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#FFE08A"/><stop offset="1" stop-color="#F2B232"/></linearGradient>
</defs>
<path d="M1.5 3.5a1 1 0 0 1 1-1H6L7.5 4H13a1 1 0 0 1 1 1v8.5H1.5z" fill="url(#a)" stroke="#A86C0C"/>
<path d="M3.8 7.5h11a.5.5 0 0 1 .48.65L13.5 13.5h-12z" fill="url(#b)" stroke="#A86C0C" stroke-linejoin="round"/>
)svg";

// The id "a" is used in all the menu drawings, which works because DrawMenu puts just one of them
// into a document. Lines without a stroke-width are one unit wide, so one at 1.5 covers exactly
// the pixels from 1 to 2.
const char* const kMenuSave = R"svg(
<defs>
<linearGradient id="a" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#3F73DA"/><stop offset="1" stop-color="#183D90"/></linearGradient>
</defs>
<path d="M1.5 1.5h10l3 3v9h-13z" fill="url(#a)" stroke="#122F70" stroke-linejoin="round"/>
<rect x="4" y="2" width="6.5" height="3.5" fill="#E4E9F1"/>
<rect x="8.3" y="2.6" width="1.4" height="2.3" fill="#1E46A0"/>
<rect x="3.5" y="8" width="9" height="5" fill="#FFFFFF"/>
<path d="M5 10h6" stroke="#9CC0F0"/>
)svg";

// The lower sheet is painted after the casing and covers it from y 9.5 on, so it seems to come out
// at the front.
const char* const kMenuPrint = R"svg(
<defs>
<linearGradient id="a" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#8E96A7"/><stop offset="1" stop-color="#4C5468"/></linearGradient>
</defs>
<rect x="4.5" y="1.5" width="7" height="5" fill="#FFFFFF" stroke="#7E8698"/>
<rect x="1.5" y="5.5" width="13" height="6" rx="1.2" fill="url(#a)" stroke="#2B3445"/>
<circle cx="12.4" cy="7.6" r=".9" fill="#6CCB7E"/>
<rect x="4.5" y="9.5" width="7" height="4" fill="#FFFFFF" stroke="#7E8698"/>
<path d="M6 11.5h4" stroke="#1E6FD0"/>
)svg";

// Colours and words of one settings picture. The members point to string literals, so a Banner can
// be copied and returned freely; other text put here would have to outlive it.
struct Banner {
    const char *top, *bottom, *edge, *titleColour;
    const char *title, *detail;
};

// Red goes to the two results that Unreached names and amber to the partly written and unsent
// ones, the same split as in Badge. SettingsWritten leaves the switch and shares the last return
// with values outside the enumeration, so a complete Banner comes back on every path.
Banner BannerFor(SettingsArt art) {
    switch (art) {
    case SettingsArt::MeterRead:
        return {"#F3FBF5", "#DBF1E2",         "#8FCB9F",
                "#1F6B33", "Meter connected", "Settings read from the meter"};
    case SettingsArt::MeterNotReadable:
        return {"#FDF4F3",
                "#F7DDDA",
                "#E4A29B",
                "#A3241A",
                "Meter not readable",
                "Check the USB cable"};
    case SettingsArt::PartlyWritten:
        return {"#FEF9EE", "#FAEBCB",        "#E5C27A",
                "#8A5A00", "Partly written", "Some settings did not reach the meter"};
    case SettingsArt::NotWritten:
        return {"#FDF4F3", "#F7DDDA",         "#E4A29B",
                "#A3241A", "Nothing written", "Check the USB cable"};
    case SettingsArt::NothingSent:
        return {"#FEF9EE", "#FAEBCB",      "#E5C27A",
                "#8A5A00", "Nothing sent", "Correct the entry named below"};
    case SettingsArt::SettingsWritten:
        break;
    }
    return {"#F2F7FE", "#DCE8FA",          "#9DB8E6",
            "#1E46A0", "Settings written", "New settings sent to the meter"};
}

// The meter is drawn cut off from its cable when nothing reached it.
bool Unreached(SettingsArt art) {
    // NothingSent is left out because an entry stopped it and not the connection; its cable is
    // drawn plugged in.
    return art == SettingsArt::MeterNotReadable || art == SettingsArt::NotWritten;
}

// x is the left edge but y the centre line. Casing 9 and metal part 7 make the plug end at x + 16.
std::string UsbPlug(double x, double y) {
    return "<rect" + RectAttrs(x, y - 4.5, 9, 9, 1.5) +
           " fill=\"#5A6378\" stroke=\"#2B3445\" stroke-width=\"1\"/><rect" +
           RectAttrs(x + 9, y - 3, 7, 6, 0.5) +
           " fill=\"#DCE1E8\" stroke=\"#7E8698\" stroke-width=\"1\"/><path d=\"M" + Num(x + 11) +
           " " + Num(y - 1) + "h1.6M" + Num(x + 13.2) + " " + Num(y - 1) +
           "h1.6\" stroke=\"#5A6378\" stroke-width=\"1.1\"/>";
}

// The centre 70, 52 is fixed in the settings picture's coordinates. With radius 11 the badge spans
// 59 to 81 and overlaps the meter's box, which ends at 66.8, so SettingsSvg has to add it after
// the meter.
std::string Badge(SettingsArt art) {
    const bool bad = Unreached(art);
    const bool partly = art == SettingsArt::PartlyWritten || art == SettingsArt::NothingSent;
    std::string s = "<defs>" +
                    (bad      ? VGradient("bg", "#F0675A", "#B8261C")
                     : partly ? VGradient("bg", "#F5B94A", "#C98210")
                              : VGradient("bg", "#5FC574", "#23853F")) +
                    "</defs><circle cx=\"70\" cy=\"52\" r=\"11\" fill=\"url(#bg)\" "
                    "stroke=\"#FFFFFF\" stroke-width=\"2\"/>";
    // The amber mark consists of two shapes and returns early; below, only the cross and the tick
    // remain.
    if (partly)
        return s + "<path d=\"M70 46v7\" stroke=\"#FFFFFF\" stroke-width=\"2.8\" "
                   "stroke-linecap=\"round\"/><circle cx=\"70\" cy=\"57.5\" r=\"1.6\" "
                   "fill=\"#FFFFFF\"/>";
    s += bad ? "<path d=\"M65.5 47.5l9 9M74.5 47.5l-9 9\" stroke=\"#FFFFFF\" "
               "stroke-width=\"2.8\" stroke-linecap=\"round\"/>"
             : "<path d=\"M64.5 52.5l3.8 3.8 7.2-8\" fill=\"none\" stroke=\"#FFFFFF\" "
               "stroke-width=\"2.8\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
    return s;
}

std::string SettingsSvg(SettingsArt art, const Banner& b) {
    const bool bad = Unreached(art);
    std::string s = "<defs>" + VGradient("bn", b.top, b.bottom) + "</defs>";
    // Starting at 0.5 with 279 x 69 keeps the full width of the outline inside 280 x 70.
    s += "<rect" + RectAttrs(0.5, 0.5, 279, 69, 9) + " fill=\"url(#bn)\" stroke=\"" + b.edge +
         "\" stroke-width=\"1\"/>";
    // Meter on the right of a USB cable; the plug is pulled out when the meter cannot be read.
    s += "<ellipse cx=\"46\" cy=\"62.5\" rx=\"20\" ry=\"2.5\" fill=\"#1B2233\" "
         "fill-opacity=\".12\"/>";
    // Scale 1.7 makes the meter's box 40.8 x 54.4, ending at y 62.4, level with the shadow's
    // centre. The same flag greys the meter and pulls the plug, so the two cannot disagree.
    s += Place(Meter("mt", bad), 26, 8, 1.7);
    if (bad) {
        // At x 6 the plug ends at 22 and leaves room for the red marks from 24 to 28; in the other
        // branch it starts at 12. The cable runs one unit under the plug in both, so no gap shows
        // at the joint.
        s += "<path d=\"M1 31H7\" stroke=\"#2B3445\" stroke-width=\"3\"/>" + UsbPlug(6, 31);
        s += "<path d=\"M25 25l3 3M24 31h3.5M25 37l3-3\" stroke=\"#D8342A\" stroke-width=\"1.5\" "
             "stroke-linecap=\"round\"/>";
    } else {
        s += "<path d=\"M1 31H13\" stroke=\"#2B3445\" stroke-width=\"3\"/>" + UsbPlug(12, 31);
        // Which way the settings travelled: out of the meter, or into it.
        s += art == SettingsArt::MeterRead
                 ? "<path d=\"M30 16.5H17v-3.5l-7 6 7 6v-3.5h13z\" fill=\"#128C9E\" "
                   "stroke=\"#0C6B79\" stroke-width=\"1\" stroke-linejoin=\"round\"/>"
                 : "<path d=\"M8 16.5h13v-3.5l7 6-7 6v-3.5H8z\" fill=\"#1E6FD0\" "
                   "stroke=\"#14306E\" stroke-width=\"1\" stroke-linejoin=\"round\"/>";
    }
    s += Badge(art);
    s += "<path d=\"M94.5 14v42\" stroke=\"" + std::string(b.edge) + "\" stroke-width=\"1\"/>";
    return Document(280, 70, s);
}

// Layers the scene from back to front: button, note, pointer. The pointer's tip at 31, 40 falls on
// the button, and its shadow is the same shape moved by one unit.
std::string TipSvg() {
    std::string s = "<defs>" + VGradient("tn", "#FFFFFF", "#E3EDFC") +
                    VGradient("bl", "#FFFBE0", "#FFE98A") + "</defs>";
    // A button under the pointer...
    s += "<rect" + RectAttrs(3.5, 29, 38, 37, 7) + " fill=\"#1B2233\" fill-opacity=\".15\"/>";
    s += "<rect" + RectAttrs(3.5, 28, 38, 37, 7) +
         " fill=\"url(#tn)\" stroke=\"#2F6FD8\" stroke-width=\"1\"/>";
    // Only the body is used, since place and scale are set by hand: 32 * 0.95 = 30.4, which nearly
    // centres it in the 38 x 37 tile. Its gradient ids differ from "tn" and "bl".
    s += Place(ButtonGlyph(ButtonArt::Open).body, 7.5, 31.5, 0.95);
    // ...and the help note it brings up.
    s += R"svg(
<path d="M33.5 2.5h29a5.5 5.5 0 0 1 5.5 5.5v13a5.5 5.5 0 0 1-5.5 5.5H46l-9 7.5 2.2-7.5h-5.7a5.5 5.5 0 0 1-5.5-5.5V8a5.5 5.5 0 0 1 5.5-5.5z" fill="url(#bl)" stroke="#B8921C" stroke-width="1.1" stroke-linejoin="round"/>
<path d="M44 10.5a4.2 4.2 0 1 1 6 3.8c-1.3.7-2 1.5-2 3.1" fill="none" stroke="#1E46A0" stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"/>
<circle cx="48" cy="21.8" r="1.6" fill="#1E46A0"/>
<g transform="translate(31 40) scale(1.25)">
<path d="M1 1v16l4-3.7 2.8 6.2 2.6-1.2-2.7-6.1H13z" fill="#1B2233" fill-opacity=".25"/>
<path d="M0 0v16l4-3.7 2.8 6.2 2.6-1.2-2.7-6.1H12z" fill="#FFFFFF" stroke="#1B2233" stroke-width="1.1" stroke-linejoin="round"/>
</g>
)svg";
    return Document(70, 70, s);
}

// A flow event and its pressure: ramp up, steady with ripple, ramp down.
std::string Curves(double left, double right, double base) {
    std::string flow, area, pressure;
    const int steps = 140;
    for (int i = 0; i <= steps; ++i) {
        const double u = static_cast<double>(i) / steps;
        const double x = left + u * (right - left);
        // A trapezoid: it climbs until u = 0.18, stays at 1 until 0.84 and is back at 0 when u =
        // 1. The ripple is multiplied by it, so the flow line starts and ends on base.
        const double env = std::min({1.0, u / 0.18, (1 - u) / 0.16});
        const double ripple = 0.07 * std::sin(u * 19) + 0.03 * std::sin(u * 53);
        // y grows downward, so flow rises from base to about base - 125.
        const double yf = base - 125 * std::max(0.0, env) * (1 + ripple);
        // Pressure moves the other way, from base - 185 at rest to about base - 145. The ripple is
        // at most 0.1, so flow gets no higher than base - 137.5 and pressure no lower than base -
        // 143, and the lines do not cross.
        const double yp = base - 185 + 40 * std::max(0.0, env) * (1 + 0.5 * ripple);
        const std::string cmd = i == 0 ? "M" : "L";
        flow += cmd + Num(x) + " " + Num(yf);
        pressure += cmd + Num(x) + " " + Num(yp);
    }
    // Reuses the finished flow line and closes it along base. The fill "fa" is defined in
    // SplashSvg, and the area is painted first so that both lines stay on top.
    area = flow + "L" + Num(right) + " " + Num(base) + "L" + Num(left) + " " + Num(base) + "Z";
    return "<path d=\"" + area + "\" fill=\"url(#fa)\"/>" + "<path d=\"" + pressure +
           "\" fill=\"none\" stroke=\"#F58A4F\" stroke-width=\"2.5\" stroke-linejoin=\"round\" "
           "stroke-opacity=\".9\"/>" +
           "<path d=\"" + flow +
           "\" fill=\"none\" stroke=\"#4FD3E0\" stroke-width=\"4\" stroke-linejoin=\"round\"/>";
}

std::string SplashSvg() {
    std::string s =
        "<defs>" + VGradient("sky", "#0B1D47", "#1C4396") +
        VGradient("fa", "#35C2D4", "#35C2D4", 0.4, 0.02) +
        R"svg(<radialGradient id="glow" cx="78%" cy="50%" r="55%"><stop offset="0" stop-color="#4A86E8" stop-opacity=".55"/><stop offset="1" stop-color="#4A86E8" stop-opacity="0"/></radialGradient>)svg" +
        "</defs>";
    s += "<rect width=\"640\" height=\"540\" fill=\"url(#sky)\"/>";
    s += "<rect width=\"640\" height=\"540\" fill=\"url(#glow)\"/>";
    // Plot area: grid, axes and the curves.
    std::string grid;
    // The steps fit the limits: 60 + 13 * 40 = 580 here and 260 + 5 * 42 = 470 below, so the last
    // lines fall on the plot's edges. Change a limit and its step together.
    for (int x = 60; x <= 580; x += 40)
        grid += "M" + Num(x) + " 260V470";
    for (int y = 260; y <= 470; y += 42)
        grid += "M60 " + Num(y) + "H580";
    s += "<path d=\"" + grid + "\" stroke=\"#FFFFFF\" stroke-opacity=\".07\" stroke-width=\"1\"/>";
    s += "<path d=\"M60 252V470H590\" fill=\"none\" stroke=\"#FFFFFF\" stroke-opacity=\".35\" "
         "stroke-width=\"2\"/>";
    // The curves stay 2 units inside the outer grid lines; at rest the flow line is 2 above the
    // axis, half its own width.
    s += Curves(62, 578, 468);
    // The meter, large, standing on its pipe.
    s += "<ellipse cx=\"518\" cy=\"226\" rx=\"82\" ry=\"9\" fill=\"#000000\" "
         "fill-opacity=\".25\"/>";
    // The meter's middle, 452 + 12 * 5.5 = 518, is also the centre of the shadow ellipse, so the
    // two have to move together.
    s += Place(Meter("sp"), 452, 50, 5.5);
    // Mark and lettering.
    s += Place(LogoMark("sl"), 48, 50, 2.3);
    // The centre lines run from y 62 to 130 and the mark's box from 50 to 142, so both have their
    // middle at 96. The word's ink ends near x 336.6, which the line below matches with 336; a new
    // size here needs a new end there.
    s += LogoLetters(160, 62, 68, 16, "#FFFFFF", nullptr);
    s += "<path d=\"M48 165H336\" stroke=\"#35C2D4\" stroke-width=\"3\" stroke-linecap=\"round\"/>";
    return Document(640, 540, s);
}

} // namespace

wxBitmap DrawMenu(MenuArt art) {
    // Anything other than Open and Save gets the printer.
    const char* body = art == MenuArt::Open   ? kMenuOpen
                       : art == MenuArt::Save ? kMenuSave
                                              : kMenuPrint;
    // Document and bitmap have the same size, so one unit is one pixel, which the half-pixel lines
    // rely on.
    return Render(Document(16, 15, body), wxSize(16, 15));
}

wxBitmap DrawSettings(SettingsArt art) {
    // One Banner serves both steps, its colours in the drawing and its words on the finished
    // bitmap, so they belong to the same result.
    const Banner b = BannerFor(art);
    const wxBitmap plain = Render(SettingsSvg(art, b), wxSize(280, 70));
    return Letter(plain, {{b.title, 106, 14, 19, true, wxColour(b.titleColour), 166},
                          {b.detail, 106, 39, 14, false, wxColour(74, 83, 102), 166}});
}

wxBitmap DrawTip() {
    return Render(TipSvg(), wxSize(70, 70));
}

wxBitmap DrawSplash(const wxString& version) {
    const wxBitmap plain = Render(SplashSvg(), wxSize(640, 540));
    // Two lines sit between the underline at y 165 and the plot from 252 on, and the version below
    // the axis at 470; moving any of those in SplashSvg affects the room here.
    return Letter(plain,
                  {{"Quorvel", 50, 180, 34, true, wxColour(156, 192, 240)},
                   {"Flow and pressure data logging", 50, 222, 20, false, wxColour(220, 230, 245)},
                   {"Version " + version, 50, 500, 16, false, wxColour(156, 192, 240)}});
}

} // namespace art
