/*
 * Builds the SVG body text of the program's drawn marks, some as fixed strings and some assembled
 * from numbers. ButtonGlyph is the way in for buttons: it picks a body and pairs it with the size
 * of the design box it was drawn in, which callers use to scale and centre it. Bodies carry no svg
 * root, so the caller wraps them, and several may end up in one document. Gradient ids are
 * therefore kept distinct among marks drawn together, and the reusable marks take an id prefix.
 * Shapes are painted in text order, so later ones cover earlier ones.
 */
#include "images/Glyphs.h"

#include <cmath>
#include <numbers>

#include "images/SvgKit.h"

// Palette shared by every picture: ink #2B3445, slate #5A6378, deep blue #1E46A0,
// flow blue #1E6FD0, teal #128C9E, volume green #2E9E4F, pressure orange-red #E2531E,
// stop/erase red #D8342A, folder amber #F4BC45.

namespace art {

namespace {

// Order makes the folder: back, then the white sheet, then the front flap. The flap starts at y
// 14.5 and hides the lower part of the sheet, which runs from 9.5 to 20.5.
const char* const kOpen = R"svg(
<defs>
<linearGradient id="fb" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#F6C75E"/><stop offset="1" stop-color="#E0961C"/></linearGradient>
<linearGradient id="ff" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#FFE08A"/><stop offset="1" stop-color="#F2B232"/></linearGradient>
</defs>
<path d="M3 8.5a2 2 0 0 1 2-2h7l3 3h11a2 2 0 0 1 2 2v14.5a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" fill="url(#fb)" stroke="#A86C0C" stroke-width="1.2" stroke-linejoin="round"/>
<rect x="7" y="9.5" width="18" height="11" rx="1" fill="#FFFFFF" stroke="#9AA3B5" stroke-width=".8"/>
<path d="M9 17.5l3-3 2.5 2 3.5-4.5 2.5 2.5 2.5-2" fill="none" stroke="#1E6FD0" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/>
<path d="M7.4 14.5H29a1.3 1.3 0 0 1 1.25 1.7l-3.2 10.6A2 2 0 0 1 25.1 28.3H4.4a1.1 1.1 0 0 1-1.05-1.45l3.2-11.1a1.3 1.3 0 0 1 .85-1.25z" fill="url(#ff)" stroke="#A86C0C" stroke-width="1.2" stroke-linejoin="round"/>
)svg";

// The label starts at y 16 and is 12.5 high, so it ends at 28.5, flush with the bottom edge of the
// disk; change both together.
const char* const kSave = R"svg(
<defs>
<linearGradient id="db" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#3F73DA"/><stop offset="1" stop-color="#183D90"/></linearGradient>
</defs>
<path d="M6 3.5h16.5l6 6V26a2.5 2.5 0 0 1-2.5 2.5H6A2.5 2.5 0 0 1 3.5 26V6A2.5 2.5 0 0 1 6 3.5z" fill="url(#db)" stroke="#122F70" stroke-width="1.2" stroke-linejoin="round"/>
<rect x="9" y="3.5" width="12.5" height="8.5" rx="1" fill="#E4E9F1" stroke="#122F70" stroke-width=".9"/>
<rect x="17" y="5.3" width="2.6" height="5" rx=".5" fill="#1E46A0"/>
<rect x="7.5" y="16" width="17" height="12.5" rx="1.3" fill="#FFFFFF" stroke="#122F70" stroke-width=".9"/>
<path d="M10 20h12M10 23.5h8.5" stroke="#9CC0F0" stroke-width="1.4" stroke-linecap="round"/>
)svg";

// The back sheet is painted before the casing, which covers its last two units (11 to 13). The
// front sheet comes after the dark slot so that it seems to leave it: slot 19 to 21.6, sheet from
// 20.3.
const char* const kPrint = R"svg(
<defs>
<linearGradient id="pb" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#8E96A7"/><stop offset="1" stop-color="#4C5468"/></linearGradient>
</defs>
<rect x="9" y="3" width="14" height="10" rx=".8" fill="#FFFFFF" stroke="#7E8698" stroke-width="1"/>
<rect x="3" y="11" width="26" height="12.5" rx="3" fill="url(#pb)" stroke="#2B3445" stroke-width="1.2"/>
<rect x="4.5" y="12" width="23" height="3" rx="1.5" fill="#FFFFFF" fill-opacity=".22"/>
<circle cx="25" cy="15.8" r="1.3" fill="#6CCB7E"/>
<rect x="6.5" y="19" width="19" height="2.6" rx="1.3" fill="#2B3445"/>
<path d="M8.5 20.3h15v8.7a.8.8 0 0 1-.8.8H9.3a.8.8 0 0 1-.8-.8z" fill="#FFFFFF" stroke="#7E8698" stroke-width="1"/>
<path d="M10.5 27.5l2.6-2.8 2 1.4 2.8-3.6 2 1.8 2-1.6" fill="none" stroke="#1E6FD0" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round"/>
)svg";

// The hump comes first and reaches down to y 9.5, half a unit below the top of the body at 9, so
// the body hides the seam.
const char* const kCapture = R"svg(
<defs>
<linearGradient id="cb" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#7A8397"/><stop offset="1" stop-color="#3C4456"/></linearGradient>
<radialGradient id="cl" cx="40%" cy="35%" r="70%"><stop offset="0" stop-color="#8FC1FF"/><stop offset=".55" stop-color="#1E6FD0"/><stop offset="1" stop-color="#0E2F6E"/></radialGradient>
</defs>
<path d="M11 9.5l2.2-3.6a1 1 0 0 1 .85-.45h5.9a1 1 0 0 1 .85.45L23 9.5z" fill="#5A6378" stroke="#2B3445" stroke-width="1.2" stroke-linejoin="round"/>
<rect x="3" y="9" width="26" height="18.5" rx="3.2" fill="url(#cb)" stroke="#2B3445" stroke-width="1.2"/>
<rect x="4.5" y="10.2" width="23" height="3" rx="1.5" fill="#FFFFFF" fill-opacity=".2"/>
<circle cx="16" cy="18.3" r="7" fill="#E4E9F1" stroke="#2B3445" stroke-width="1.2"/>
<circle cx="16" cy="18.3" r="4.9" fill="url(#cl)"/>
<circle cx="14.4" cy="16.6" r="1.4" fill="#FFFFFF" fill-opacity=".85"/>
<rect x="23.2" y="11.6" width="3.6" height="2.1" rx=".6" fill="#F4BC45"/>
)svg";

// The line ends at x 3 + 9.5 + 9.5 + 1.5 = 23.5, y 20, the middle of the arrowhead's base. The
// first path repeats the same wave and closes it at y 29 for the fading fill, so a change to the
// wave has to be made in both.
const char* const kPlotFlow = R"svg(
<defs>
<linearGradient id="wa" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#6FA6EA" stop-opacity=".55"/><stop offset="1" stop-color="#6FA6EA" stop-opacity="0"/></linearGradient>
</defs>
<path d="M3 20c3.2-6 6.5-6 9.5 0s6.3 6 9.5 0V29H3z" fill="url(#wa)"/>
<path d="M3 9.5c3.2-4.6 6.5-4.6 9.5 0s6.3 4.6 9.5 0" fill="none" stroke="#7FB0EE" stroke-width="2.4" stroke-linecap="round"/>
<path d="M3 20c3.2-6 6.5-6 9.5 0s6.3 6 9.5 0h1.5" fill="none" stroke="#1E6FD0" stroke-width="3.2" stroke-linecap="round" stroke-linejoin="round"/>
<path d="M23.5 14.2L30 20l-6.5 5.8z" fill="#1E6FD0" stroke="#1E6FD0" stroke-width="1.2" stroke-linejoin="round"/>
)svg";

// The vessel outline occurs twice: first as a plain fill behind the liquid, later as a stroke
// only, so that the wall lies over the liquid's edge. Both paths must stay equal.
const char* const kPlotVolume = R"svg(
<defs>
<linearGradient id="lq" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#7AD68B"/><stop offset="1" stop-color="#23853F"/></linearGradient>
<linearGradient id="gl" x1="0%" y1="0%" x2="100%" y2="0%"><stop offset="0" stop-color="#FFFFFF"/><stop offset="1" stop-color="#E2E8EF"/></linearGradient>
</defs>
<path d="M7.5 5v20.5a3 3 0 0 0 3 3h11a3 3 0 0 0 3-3V5" fill="url(#gl)"/>
<path d="M8.3 14.5c2.8-1.8 5.6-1.8 8.4 0s5.2 1.8 7 .3v10.7a2.2 2.2 0 0 1-2.2 2.2H10.5a2.2 2.2 0 0 1-2.2-2.2z" fill="url(#lq)"/>
<path d="M19.5 9h4M21 12.5h2.5M19.5 16h4M21 19.5h2.5M19.5 23h4" stroke="#2B3445" stroke-width="1" stroke-opacity=".55" stroke-linecap="round"/>
<path d="M7.5 5v20.5a3 3 0 0 0 3 3h11a3 3 0 0 0 3-3V5" fill="none" stroke="#2B3445" stroke-width="1.6" stroke-linejoin="round"/>
<path d="M5.5 4.8h21" stroke="#2B3445" stroke-width="1.8" stroke-linecap="round"/>
<path d="M10.3 17v8" stroke="#FFFFFF" stroke-opacity=".55" stroke-width="1.4" stroke-linecap="round"/>
)svg";

// The gradient centre (42%, 38%) and the pale ellipse both sit up and left of the middle, so the
// light seems to come from one side; move them together.
const char* const kRecord = R"svg(
<defs>
<radialGradient id="rd" cx="42%" cy="38%" r="62%"><stop offset="0" stop-color="#FF7E6E"/><stop offset=".55" stop-color="#E5392D"/><stop offset="1" stop-color="#B4251B"/></radialGradient>
</defs>
<circle cx="16" cy="16" r="12" fill="url(#rd)" stroke="#8E1A12" stroke-width="1.2"/>
<ellipse cx="13" cy="10.8" rx="5.5" ry="3" fill="#FFFFFF" fill-opacity=".35"/>
)svg";

const char* const kStop = R"svg(
<defs>
<linearGradient id="sq" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#5E677D"/><stop offset="1" stop-color="#252C3B"/></linearGradient>
</defs>
<rect x="5.5" y="5.5" width="21" height="21" rx="3.5" fill="url(#sq)" stroke="#1A2030" stroke-width="1.2"/>
<rect x="7" y="7" width="18" height="6" rx="2.5" fill="#FFFFFF" fill-opacity=".16"/>
)svg";

// Tool glyphs: 24 x 24 design box.
const char* const kZoomIn = R"svg(
<circle cx="10" cy="10" r="7" fill="#EAF2FD" stroke="#2B3445" stroke-width="2.2"/>
<path d="M15.3 15.3l5.7 5.7" stroke="#2B3445" stroke-width="3.4" stroke-linecap="round"/>
<path d="M6.5 10h7M10 6.5v7" stroke="#1E46A0" stroke-width="2.2" stroke-linecap="round"/>
)svg";

// Lens and handle are the same as in the zoom-in glyph, so the two differ by the upright bar
// alone; alter the shared shapes in both.
const char* const kZoomOut = R"svg(
<circle cx="10" cy="10" r="7" fill="#EAF2FD" stroke="#2B3445" stroke-width="2.2"/>
<path d="M15.3 15.3l5.7 5.7" stroke="#2B3445" stroke-width="3.4" stroke-linecap="round"/>
<path d="M6.5 10h7" stroke="#1E46A0" stroke-width="2.2" stroke-linecap="round"/>
)svg";

// The cross lines stop at 7.5 and start again at 16.5, which keeps them clear of the dot in the
// middle (10 to 14).
const char* const kMeasure = R"svg(
<circle cx="12" cy="12" r="6.5" fill="#EAF2FD" fill-opacity=".7" stroke="#1E46A0" stroke-width="2"/>
<path d="M12 1.5v6M12 16.5v6M1.5 12h6M16.5 12h6" stroke="#2B3445" stroke-width="2" stroke-linecap="round"/>
<circle cx="12" cy="12" r="2" fill="#E2531E"/>
)svg";

const char* const kGrid = R"svg(
<rect x="3" y="3" width="18" height="18" rx="1.6" fill="#EAF2FD" stroke="#2B3445" stroke-width="1.8"/>
<path d="M9 3.5v17M15 3.5v17M3.5 9h17M3.5 15h17" stroke="#5A78B8" stroke-width="1.2"/>
)svg";

// The circle centres are the corners of the line written as absolute points: 8, 9.5 plus the step
// 5, 4.5 gives 13, 14. A change to the line needs the same change in the circles, which come
// second so that their white fill hides the line inside them.
const char* const kSamples = R"svg(
<path d="M3 18L8 9.5l5 4.5 5-8 3.5 4" fill="none" stroke="#128C9E" stroke-width="1.8" stroke-linejoin="round" stroke-linecap="round"/>
<g fill="#FFFFFF" stroke="#1E46A0" stroke-width="1.6">
<circle cx="3" cy="18" r="2.2"/><circle cx="8" cy="9.5" r="2.2"/><circle cx="13" cy="14" r="2.2"/><circle cx="18" cy="6" r="2.2"/><circle cx="21.5" cy="10" r="2.2"/>
</g>
)svg";

// The jagged line is painted first and the thick smooth one over it. Both start at 2, 13 and end
// at x 22, so one reads as the smoothed form of the other.
const char* const kFilter = R"svg(
<path d="M2 13l2-6 2 9 2-10.5 2 11.5 2-9 2 8 2-10.5 2 9.5 2-7 2 4" fill="none" stroke="#8C93A3" stroke-width="1.2" stroke-linejoin="round"/>
<path d="M2 13C6.5 5 9 5.5 12 12s6.5 7.5 10-1" fill="none" stroke="#128C9E" stroke-width="3" stroke-linecap="round"/>
)svg";

// Joins a fixed dial, computed ticks and a fixed needle around one centre, 16, 17. That centre is
// written out separately in each of the three, so it has to be moved in all of them.
std::string PressureGauge() {
    std::string s = R"svg(
<defs>
<radialGradient id="gf" cx="45%" cy="35%" r="80%"><stop offset="0" stop-color="#FFFFFF"/><stop offset="1" stop-color="#DCE2EA"/></radialGradient>
</defs>
<circle cx="16" cy="17" r="12.5" fill="url(#gf)" stroke="#2B3445" stroke-width="1.8"/>
)svg";
    // Ticks on a 270 degree scale, the top quarter in the pressure colour.
    const double pi = std::numbers::pi;
    // Two path strings, because a path element has a single stroke colour.
    std::string ticks, hot;
    for (int i = 0; i <= 8; ++i) {
        // SVG's y axis points down, so angles grow clockwise. The step is 33.75 degrees: i = 0
        // gives 135 (lower left), i = 4 gives 270 (straight up) and i = 8 gives 405 (lower right),
        // which leaves the gap of the scale at the bottom.
        const double a = pi * 0.75 + i * pi * 1.5 / 8;
        // r1 is the inner end and r2 the outer. Even ticks are 10.6 - 8.2 = 2.4 long and odd ones
        // 1.3, so the scale begins and ends with a long one.
        const double r1 = i % 2 ? 9.3 : 8.2, r2 = 10.6;
        // Ticks 6, 7 and 8 span two of the eight intervals. The needle's 45 degree slope
        // corresponds to i = 5.33, just short of them.
        std::string& out = i >= 6 ? hot : ticks;
        // Each tick is its own M and L pair, so one path can hold separate strokes. For i = 0 it
        // runs from about 10.2, 22.8 to 8.5, 24.5.
        out += "M" + Num(16 + r1 * std::cos(a)) + " " + Num(17 + r1 * std::sin(a)) + "L" +
               Num(16 + r2 * std::cos(a)) + " " + Num(17 + r2 * std::sin(a));
    }
    s += "<path d=\"" + ticks +
         "\" stroke=\"#2B3445\" stroke-width=\"1.3\" stroke-linecap=\"round\"/>";
    s += "<path d=\"" + hot +
         "\" stroke=\"#E2531E\" stroke-width=\"1.6\" stroke-linecap=\"round\"/>";
    s += R"svg(
<path d="M16 17L23.2 9.8" stroke="#E2531E" stroke-width="2.6" stroke-linecap="round"/>
<circle cx="16" cy="17" r="2.6" fill="#2B3445"/>
<rect x="12" y="22.5" width="8" height="3" rx="1" fill="#2B3445" fill-opacity=".18"/>
)svg";
    return s;
}

// Wide: meter beside a gear, 44 x 32.
std::string SettingsGlyph() {
    // Gear refers to its fill only by id, so the gradient "gg" has to be defined here.
    std::string s = "<defs>" + VGradient("gg", "#A8AFBD", "#5A6378") + "</defs>";
    s += Place(Meter("sm"), 0, 0, 1);
    // Centre 32.5 and radius 11 reach from 21.5 to 43.5, just inside the 44 wide box. The meter's
    // box is 24 wide, so the two overlap slightly and the gear, painted later, is in front.
    s += Gear(32.5, 17, 11, 9, "gg");
    // Radius 6.2 lies between the hole (11 * 0.34 = 3.74) and the foot of the teeth (11 * 0.74 =
    // 8.14), so the ring stays on the solid part of the gear.
    s += "<circle cx=\"32.5\" cy=\"17\" r=\"6.2\" fill=\"none\" stroke=\"#FFFFFF\" "
         "stroke-opacity=\".35\" stroke-width=\"1\"/>";
    return s;
}

// Meter with an eraser rubbing it out.
std::string ClearGlyph() {
    std::string s = R"svg(
<defs>
<linearGradient id="er" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#F0675A"/><stop offset="1" stop-color="#B8261C"/></linearGradient>
</defs>
)svg";
    s += Place(Meter("cm"), 0, 0, 1);
    // The eraser is drawn around its own origin so that the rotation turns it about its middle,
    // and is then moved to 21, 21. Tilted by 40 degrees it spans about 12 to 30 both ways, still
    // inside the 32 box.
    s += R"svg(
<g transform="translate(21 21) rotate(-40)">
<rect x="-8" y="-4.5" width="16" height="9" rx="1.8" fill="url(#er)" stroke="#7E150E" stroke-width="1"/>
<rect x="-8" y="-4.5" width="6" height="9" rx="1.8" fill="#F3F4F7" stroke="#7E150E" stroke-width="1"/>
</g>
<path d="M13.5 30.5h9" stroke="#8C93A3" stroke-width="1.2" stroke-linecap="round"/>
)svg";
    return s;
}

// Meter sending its recordings down to the computer.
std::string UploadGlyph() {
    std::string s = R"svg(
<defs>
<linearGradient id="ua" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#6CCB7E"/><stop offset="1" stop-color="#23853F"/></linearGradient>
<linearGradient id="us" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#DCEBFF"/><stop offset="1" stop-color="#9CC0F0"/></linearGradient>
</defs>
)svg";
    // 0.78 shrinks the 24 x 32 meter to about 18.7 x 25 and so makes room for the screen. The
    // screen begins at x 17 and is painted later, so it covers the end of the pipe.
    s += Place(Meter("um"), 0, 0, 0.78);
    s += R"svg(
<rect x="17" y="18" width="14" height="9.5" rx="1.2" fill="url(#us)" stroke="#2B3445" stroke-width="1.1"/>
<path d="M21.5 30.5h5M24 27.5v3" stroke="#2B3445" stroke-width="1.3" stroke-linecap="round"/>
<path d="M21.8 2.5h4.4v6.3h3.3L24 15.3l-5.5-6.5h3.3z" fill="url(#ua)" stroke="#1F6B33" stroke-width="1" stroke-linejoin="round"/>
)svg";
    return s;
}

} // namespace

// Assembles the meter from back to front: pipe, end flanges, body, gloss, screen with its wave,
// and the round part below. The body ends at y 24.5 and the pipe starts at 22.5, so painting the
// body later makes it sit on the pipe. id must differ between marks placed in one document, or
// their gradients would share an id and one could take the other's colours.
std::string Meter(const std::string& id, bool dim) {
    // dim swaps the body, edge, screen and wave colours; the pipe looks the same either way.
    const char* bodyTop = dim ? "#B5BBC6" : "#3D6FD6";
    const char* bodyBottom = dim ? "#7A8191" : "#173C8C";
    const char* edge = dim ? "#5A6378" : "#122F70";
    const char* screen = dim ? "#E6E8EC" : "#D9F0E2";
    const char* wave = dim ? "#A3A9B7" : "#0F8A9C";
    // Each gradient id is the prefix plus one letter: "mt" gives "mtb" for the body and "mtp" for
    // the pipe. The url references below are built the same way and must follow any change.
    std::string s = "<defs>" + VGradient(id + "b", bodyTop, bodyBottom) +
                    VGradient(id + "p", "#EEF0F4", "#9AA2B1") + "</defs>";
    s += "<rect x=\"0.6\" y=\"22.5\" width=\"22.8\" height=\"6.5\" rx=\"1\" fill=\"url(#" + id +
         "p)\" stroke=\"#4F586B\" stroke-width=\"1\"/>";
    // The x values are text, copied into the markup unchanged. With width 2.6 the flanges cover
    // 0.6 to 3.2 and 20.8 to 23.4, flush with both ends of the pipe.
    for (const char* x : {"0.6", "20.8"})
        s += "<rect x=\"" + std::string(x) +
             "\" y=\"21\" width=\"2.6\" height=\"9.5\" rx=\".8\" "
             "fill=\"url(#" +
             id + "p)\" stroke=\"#4F586B\" stroke-width=\"1\"/>";
    s += "<rect x=\"3.5\" y=\"1\" width=\"17\" height=\"23.5\" rx=\"3.5\" fill=\"url(#" + id +
         "b)\" stroke=\"" + edge + "\" stroke-width=\"1\"/>";
    s += "<rect x=\"4.6\" y=\"2\" width=\"14.8\" height=\"7\" rx=\"2.5\" fill=\"#FFFFFF\" "
         "fill-opacity=\".14\"/>";
    // The std::string is needed: the literal and screen are both character data without an
    // operator + of their own.
    s += "<rect x=\"6\" y=\"4\" width=\"12\" height=\"9\" rx=\"1.2\" fill=\"" +
         std::string(screen) + "\" stroke=\"" + edge + "\" stroke-width=\".8\"/>";
    s += "<path d=\"M7.4 10.6l1.8-3 1.9 2.1 1.9-3.1 1.9 2.6 1.7-1\" fill=\"none\" stroke=\"" +
         std::string(wave) +
         "\" stroke-width=\"1.1\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
    s += "<circle cx=\"12\" cy=\"17.8\" r=\"2.6\" fill=\"#E8EDF5\" stroke=\"" + std::string(edge) +
         "\" stroke-width=\".8\"/>";
    return s;
}

// Only the square's gradient depends on id; the rest uses plain colours and can stay a fixed
// string. The gloss starts one unit inside the square with corner radius 8 against 9, so both
// corners share a centre and run parallel.
std::string LogoMark(const std::string& id) {
    std::string s = "<defs>" + VGradient(id + "m", "#3A74DE", "#15378A") + "</defs>";
    s += "<rect x=\"1\" y=\"1\" width=\"38\" height=\"38\" rx=\"9\" fill=\"url(#" + id +
         "m)\" stroke=\"#0F2A6B\" stroke-width=\"1\"/>";
    // The dot sits on the end point of the curve, 33, 16.5, and covers its round cap: radius 2.8
    // against half a stroke, 1.7.
    s += R"svg(
<path d="M2 10a8 8 0 0 1 8-8h20a8 8 0 0 1 8 8v5C27 11 14 22 2 17.5z" fill="#FFFFFF" fill-opacity=".13"/>
<path d="M7.5 31.5h25M7.5 8v23.5" stroke="#FFFFFF" stroke-opacity=".45" stroke-width="1.2" stroke-linecap="round"/>
<path d="M8 27C12.5 27 13 12.5 18.5 12.5S23.5 24 27.5 24 30.5 17.5 33 16.5" fill="none" stroke="#FFFFFF" stroke-width="3.4" stroke-linecap="round"/>
<circle cx="33" cy="16.5" r="2.8" fill="#4FD3E0" stroke="#FFFFFF" stroke-width="1.3"/>
)svg";
    return s;
}

// Builds the letters as one path and moves cx, the left ink edge of the next letter, along as it
// goes. x is the left ink edge of the word, whereas the ink reaches half a stroke above top and
// below top + height. The width follows from height and stroke and not from x, so a call at x = 0
// can measure the word before it is placed.
std::string LogoLetters(double x, double top, double height, double stroke,
                        const std::string& colour, double* width) {
    const double t = top, b = top + height, half = stroke / 2;
    const double gap = stroke * 0.55;
    std::string d;
    // D: upright and a bowl of radius height/2.
    const double da = x + half, dk = stroke * 0.6, dr = height / 2;
    // Sweep flag 1 makes the arc bulge to the right. Its ends are a full height apart, twice the
    // radius, so it is exactly a half circle.
    d += "M" + Num(da) + " " + Num(t) + "H" + Num(da + dk) + "A" + Num(dr) + " " + Num(dr) +
         " 0 0 1 " + Num(da + dk) + " " + Num(b) + "H" + Num(da) + "Z";
    // Right centre line of the bowl, plus half a stroke of ink, plus the gap. For x = 0, height 17
    // and stroke 4.6: 2.3 + 2.76 + 8.5 + 2.3 + 2.53 = 18.39.
    double cx = da + dk + dr + half + gap;
    // L
    const double la = cx + half, lw = height * 0.52;
    // An open path ends flat at its end points, so the L starts half a stroke higher to bring its
    // top level with the ink of the D.
    d += "M" + Num(la) + " " + Num(t - half) + "V" + Num(b) + "H" + Num(la + lw);
    cx = la + lw + gap * 0.6;
    // S: two stacked bowls joined by short straights.
    const double r = height / 4, xl = cx + r + half, xr = xl + stroke * 0.6;
    // Each bowl has radius height / 4, so the two diameters add up to the height and the S ends
    // exactly on b. Sweep 0 bulges the upper bowl to the left, 1 the lower one to the right.
    d += "M" + Num(xr + r * 0.9) + " " + Num(t) + "H" + Num(xl) + "A" + Num(r) + " " + Num(r) +
         " 0 0 0 " + Num(xl) + " " + Num(t + 2 * r) + "H" + Num(xr) + "A" + Num(r) + " " + Num(r) +
         " 0 0 1 " + Num(xr) + " " + Num(b) + "H" + Num(xl - r * 0.9);
    // The lower bowl is the rightmost ink, as the upper arm stops at 0.9 r. With the figures used
    // above the result is about 46.9. width may be null.
    if (width) *width = xr + r + half - x;
    return "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" +
           Num(stroke) + "\" stroke-linejoin=\"miter\"/>";
}

// Draws the toothed outline and the hole as one path. teeth must be at least 1, since the pitch
// divides by it and the first tooth supplies the opening M. fill is the id of a gradient that the
// caller defines in the same document.
std::string Gear(double cx, double cy, double outer, int teeth, const std::string& fill) {
    const double pi = std::numbers::pi, pitch = 2 * pi / teeth;
    const double root = outer * 0.74, hole = outer * 0.34;
    std::string d;
    for (int i = 0; i < teeth; ++i) {
        // Angle 0 points right, so a quarter turn back puts the first tooth at the top.
        const double a = i * pitch - pi / 2;
        // With 9 teeth the pitch is 40 degrees and the corners lie at -12, -6.8, 6.8 and 12
        // degrees around the tooth's middle: up one flank, across the tip, down the other. The
        // next tooth starts at 28, and the straight line from 12 to 28 forms the valley.
        const double pts[4][2] = {{root, a - pitch * 0.3},
                                  {outer, a - pitch * 0.17},
                                  {outer, a + pitch * 0.17},
                                  {root, a + pitch * 0.3}};
        for (int k = 0; k < 4; ++k)
            d += (i == 0 && k == 0 ? "M" : "L") + Num(cx + pts[k][0] * std::cos(pts[k][1])) + " " +
                 Num(cy + pts[k][0] * std::sin(pts[k][1]));
    }
    d += "Z";
    // The hole takes two half circles, because an SVG arc whose start and end coincide draws
    // nothing.
    d += "M" + Num(cx + hole) + " " + Num(cy) + "A" + Num(hole) + " " + Num(hole) + " 0 1 0 " +
         Num(cx - hole) + " " + Num(cy) + "A" + Num(hole) + " " + Num(hole) + " 0 1 0 " +
         Num(cx + hole) + " " + Num(cy) + "Z";
    // evenodd leaves the hole empty whichever way its arcs run.
    return "<path d=\"" + d + "\" fill=\"url(#" + fill +
           ")\" fill-rule=\"evenodd\" stroke=\"#2B3445\" stroke-width=\"1.1\" "
           "stroke-linejoin=\"round\"/>";
}

// The sizes must match the box each body was drawn in: a 24 unit drawing returned as 32 would come
// out too small and off centre.
Glyph ButtonGlyph(ButtonArt art) {
    switch (art) {
    case ButtonArt::Open:
        return {kOpen, 32, 32};
    case ButtonArt::Save:
        return {kSave, 32, 32};
    case ButtonArt::PrintPlot:
        return {kPrint, 32, 32};
    case ButtonArt::Capture:
        return {kCapture, 32, 32};
    case ButtonArt::Logo:
        return {LogoMark("lg"), 40, 40};
    case ButtonArt::ZoomIn:
        return {kZoomIn, 24, 24};
    case ButtonArt::ZoomOut:
        return {kZoomOut, 24, 24};
    case ButtonArt::Measure:
        return {kMeasure, 24, 24};
    case ButtonArt::Grid:
        return {kGrid, 24, 24};
    case ButtonArt::Samples:
        return {kSamples, 24, 24};
    case ButtonArt::Filter:
        return {kFilter, 24, 24};
    case ButtonArt::PlotFlow:
        return {kPlotFlow, 32, 32};
    case ButtonArt::PlotVolume:
        return {kPlotVolume, 32, 32};
    case ButtonArt::PlotPressure:
        return {PressureGauge(), 32, 32};
    case ButtonArt::Record:
        return {kRecord, 32, 32};
    case ButtonArt::Stop:
        return {kStop, 32, 32};
    case ButtonArt::Settings:
        return {SettingsGlyph(), 44, 32};
    case ButtonArt::Clear:
        return {ClearGlyph(), 32, 32};
    case ButtonArt::Upload:
        return {UploadGlyph(), 32, 32};
    }
    // Every enumerator returns above, so this serves values outside the enumeration. The box is 1
    // x 1 because DrawButton divides by width and height.
    return {"", 1, 1};
}

} // namespace art
