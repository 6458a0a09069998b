#include "plot/CairoDC.h"

#include <wx/graphics.h>

namespace {

// The size fields are protected; a member pointer taken through a derived class reaches them.
struct SizeAccess : wxGraphicsContext {
    static constexpr wxDouble wxGraphicsContext::*kWidth = &SizeAccess::m_width;
    static constexpr wxDouble wxGraphicsContext::*kHeight = &SizeAccess::m_height;
};

} // namespace

std::unique_ptr<wxGCDC> CairoDC(cairo_t* cr, wxSize size) {
    wxGraphicsContext* gc =
        wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr);
    gc->*SizeAccess::kWidth = size.GetWidth();
    gc->*SizeAccess::kHeight = size.GetHeight();
    return std::make_unique<wxGCDC>(gc);
}
