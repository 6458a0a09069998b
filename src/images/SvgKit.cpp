/*
 * Builds SVG markup as strings, rasterises it and draws text over the result. Fragments from the
 * string helpers are joined into a body, Document wraps that body, Render turns it into a bitmap,
 * and Letter adds captions to a bitmap. Body text and ids go into the markup unescaped, so callers
 * must pass valid SVG.
 */
#include "images/SvgKit.h"

#include <charconv>
#include <cmath>
#include <memory>

#include <wx/bmpbndl.h>
#include <wx/graphics.h>
#include <wx/image.h>

namespace art {

std::string Num(double v) {
    // Two decimals are far below a pixel at every size drawn here.
    const double rounded = std::round(v * 100) / 100;
    char buf[32];
    // A small negative such as -0.001 rounds to negative zero, which would print as "-0"; the
    // comparison also matches that and substitutes plain 0.
    const auto res = std::to_chars(buf, buf + sizeof buf, rounded == 0 ? 0.0 : rounded,
                                   std::chars_format::general);
    // to_chars writes no terminating null, so the string's end comes from res.ptr.
    return std::string(buf, res.ptr);
}

std::string Document(double width, double height, const std::string& body) {
    const std::string w = Num(width), h = Num(height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\">" + body + "</svg>";
}

std::string Place(const std::string& body, double x, double y, double scale) {
    // The scale applies before the shift: with x = 10 and scale = 2, a body point at 5 lands at 10
    // + 2 * 5 = 20.
    return "<g transform=\"translate(" + Num(x) + " " + Num(y) + ") scale(" + Num(scale) + ")\">" +
           body + "</g>";
}

std::string VGradient(const std::string& id, const std::string& top, const std::string& bottom,
                      double topOpacity, double bottomOpacity) {
    return "<linearGradient id=\"" + id +
           "\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"><stop offset=\"0\" stop-color=\"" + top +
           "\" stop-opacity=\"" + Num(topOpacity) + "\"/><stop offset=\"1\" stop-color=\"" +
           bottom + "\" stop-opacity=\"" + Num(bottomOpacity) + "\"/></linearGradient>";
}

std::string RectAttrs(double x, double y, double w, double h, double r) {
    return " x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) + "\" height=\"" +
           Num(h) + "\" rx=\"" + Num(r) + "\"";
}

wxBitmap Render(const std::string& svg, wxSize size) {
    return wxBitmapBundle::FromSVG(svg.c_str(), size).GetBitmap(size);
}

wxBitmap Letter(const wxBitmap& picture, const std::vector<Caption>& captions) {
    wxImage image = picture.ConvertToImage();
    if (!image.HasAlpha()) image.InitAlpha();
    {
        // The context draws into image and must be destroyed before the bitmap is made from it,
        // hence the inner block.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        if (!gc) return picture;
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        for (const Caption& c : captions) {
            // Font sizes in points map differently per context: size the font by measuring.
            wxFont font(wxFontInfo(10).Family(wxFONTFAMILY_SWISS).Bold(c.bold));
            gc->SetFont(font, c.colour);
            double w = 0, h = 0;
            gc->GetTextExtent("Hg", &w, &h);
            if (h > 0) {
                // Height grows roughly in step with point size: if 10 points measure 16 high and
                // 20 pixels are wanted, the size becomes 12.5.
                font.SetFractionalPointSize(10 * c.pixels / h);
                gc->SetFont(font, c.colour);
                gc->GetTextExtent(c.text, &w, &h);
                if (c.maxWidth > 0 && w > c.maxWidth) {
                    // A 12 point caption 120 wide with maxWidth 90 drops to 9 points, so it ends
                    // up lower than c.pixels.
                    font.SetFractionalPointSize(font.GetFractionalPointSize() * c.maxWidth / w);
                    gc->SetFont(font, c.colour);
                }
            }
            gc->DrawText(c.text, c.x, c.y);
        }
    }
    return wxBitmap(image);
}

} // namespace art
