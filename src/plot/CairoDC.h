#pragma once

#include <memory>

#include <cairo.h>

#include <wx/defs.h> // dcgraph.h tests wxUSE_GRAPHICS_CONTEXT before it includes anything
#include <wx/dcgraph.h>

// A DC on a cairo context of a known size (an SVG or PDF surface). The toolkit gives a context
// it did not make the size 0 x 0, and then clips away everything drawn after a clipping region
// is removed.
std::unique_ptr<wxGCDC> CairoDC(cairo_t* cr, wxSize size);
