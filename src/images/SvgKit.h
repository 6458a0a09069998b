#pragma once

// Small helpers the picture set is built with: SVG text assembly, rasterising, lettering.

#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>

namespace art {

// Locale-independent number text for SVG attributes (a decimal comma would break the parser).
std::string Num(double v);

// A whole document of the given pixel size around the body.
std::string Document(double width, double height, const std::string& body);

// The body drawn with its origin at (x, y) and scaled.
std::string Place(const std::string& body, double x, double y, double scale);

// A vertical (top to bottom) linear gradient definition.
std::string VGradient(const std::string& id, const std::string& top, const std::string& bottom,
                      double topOpacity = 1, double bottomOpacity = 1);

std::string RectAttrs(double x, double y, double w, double h, double r);

wxBitmap Render(const std::string& svg, wxSize size);

struct Caption {
    wxString text;
    double x, y;   // top left, in pixels
    double pixels; // wanted cap-to-descender height of the font
    bool bold;
    wxColour colour;
    double maxWidth = 0; // shrink the font to fit when set
};

// Antialiased lettering onto a picture; keeps its transparency.
wxBitmap Letter(const wxBitmap& picture, const std::vector<Caption>& captions);

} // namespace art
