#pragma once

// The plot saved as an image file: BMP, PNG or SVG, written with every write checked (the
// toolkit's image writers do not all report a file that could not be written).

#include <wx/filename.h>
#include <wx/string.h>

class mpWindow;

enum class ImageFormat { Bmp, Png, Svg };

// A typed extension that names an offered format decides, in any case; the filter (BMP, PNG,
// SVG in this order) chooses only for a name without one.
ImageFormat ImageFormatFor(const wxFileName& name, int filterIndex);
const char* ImageExtension(ImageFormat format);

// Writes what the plot window shows to path; false when it could not be made or written.
bool SavePlotImage(mpWindow& plot, ImageFormat format, const wxString& path);
