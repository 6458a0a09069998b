#pragma once

// The drawn marks the pictures are made of, each in its own design box (SVG body text).

#include <string>

#include "images/Images.h"

namespace art {

struct Glyph {
    std::string body;
    double width, height; // design box
};

// The symbol on a button, without the tile behind it.
Glyph ButtonGlyph(ButtonArt art);

// The meter on its pipe, 24 x 32. Ids of its gradients start with id; dim greys it out.
std::string Meter(const std::string& id, bool dim = false);

// The product mark (rounded square with a flow curve), 40 x 40.
std::string LogoMark(const std::string& id);

// "DLS" drawn with strokes; centre lines span top..top+height. Returns the body; width is set.
std::string LogoLetters(double x, double top, double height, double stroke,
                        const std::string& colour, double* width);

// A gear with a hole, filled with the gradient id.
std::string Gear(double cx, double cy, double outer, int teeth, const std::string& fill);

} // namespace art
