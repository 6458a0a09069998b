/*
 * Draws the plot's layers in pixels from the centre of the area, with y growing downwards. A
 * series object keeps bounds and x order up to date as its points are set or grow. A curve's Plot
 * clips to the area between the axes, narrows the series to the samples in view, reduces them to
 * pixel columns or dots and strokes those. Measure must run before a paint for a marker to show:
 * it stores the measured point in data units, which Plot turns into pixels and the legend prints
 * as text. The axes and the curves take scales and centres from the same canvas, so ticks and
 * samples line up.
 */
#include "plot/mpLayers.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include <wx/app.h>
#include <wx/graphics.h>
#include <wx/settings.h>

#include "plot/PlotMath.h"
#include "plot/mpCanvas.h"

wxDEFINE_EVENT(mpEVT_MEASURE, wxCommandEvent);

wxIMPLEMENT_ABSTRACT_CLASS(mpLayer, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(mpFXY, mpLayer);
// The base named here is mpFXY, not the mpVectorData template in between, which carries no wx
// class information of its own. The same holds for mpFXYVectorVorn below.
wxIMPLEMENT_ABSTRACT_CLASS(mpFXYVector, mpFXY);
wxIMPLEMENT_ABSTRACT_CLASS(mpFXYVorn, mpFXY);
wxIMPLEMENT_ABSTRACT_CLASS(mpFXYVectorVorn, mpFXYVorn);
wxIMPLEMENT_ABSTRACT_CLASS(mpScale, mpLayer);
wxIMPLEMENT_ABSTRACT_CLASS(mpScaleX, mpScale);
wxIMPLEMENT_ABSTRACT_CLASS(mpScaleY, mpScale);
wxIMPLEMENT_ABSTRACT_CLASS(mpScaleYVorn, mpScaleY);
wxIMPLEMENT_ABSTRACT_CLASS(mpInfoLayer, mpLayer);
wxIMPLEMENT_ABSTRACT_CLASS(mpInfoLegend, mpInfoLayer);

using plotmath::PixelX;
using plotmath::PixelY;
using plotmath::ToPixel;

namespace {
wxString Wx(const std::string& s) {
    return wxString::FromUTF8(s.c_str());
}

// The toolkit's stock fonts need its display: without a running toolkit (a report made on the
// command line) a layer starts with a plain font of the same size instead.
wxFont StockFont(bool small) {
    // Returned by value, so a layer can resize its own font, as DrawTitles does, without touching
    // the shared stock fonts.
    if (wxTheApp) return small ? *wxSMALL_FONT : *wxNORMAL_FONT;
    return wxFont(wxFontInfo(small ? 8 : 10).Family(wxFONTFAMILY_SWISS));
}
} // namespace

// ---------------------------------------------------------------------------------------------

mpLayer::mpLayer() : m_font(StockFont(false)), m_pen(*wxBLACK_PEN) {}

void mpLayer::Plot(wxDC&, mpCanvas&) {}

// ---------------------------------------------------------------------------------------------

void mpSeriesData::Set(ConstSeriesPtr xs, ConstSeriesPtr ys) {
    // Compares the pointers, not the points, and must come before the moves below replace the old
    // ones.
    const bool same = xs == m_xs && ys == m_ys;
    m_xs = std::move(xs);
    m_ys = std::move(ys);
    const size_t n = Count();
    // Growth of the same series leaves the counter alone, which lets ReduceCurve extend what it
    // has. An unchanged or smaller count is taken as a possible change in place and moves the
    // counter. With 1000 points covered, a call at 1200 keeps it and scans 200 points; a second
    // call at 1200 raises it and scans them all.
    if (!same || n <= m_boundsCount) ++m_changes;
    // A live record only grows between refreshes: scan just what was appended. Anything else
    // (other data, a filter changing values in place) is scanned whole.
    const size_t from = same && n > m_boundsCount ? m_boundsCount : 0;
    const plotmath::Bounds b = plotmath::ComputeBounds(Xs() + from, Ys() + from, n - from);
    // Merging needs an old box that holds a finite point. Otherwise minX and the others are still
    // the default box, and merging would keep its -1 to 1 inside the real bounds.
    if (from > 0 && m_anyBounds) {
        if (b.any) {
            minX = std::min(minX, b.minX);
            maxX = std::max(maxX, b.maxX);
            minY = std::min(minY, b.minY);
            maxY = std::max(maxY, b.maxY);
        }
    } else {
        minX = b.minX;
        maxX = b.maxX;
        minY = b.minY;
        maxY = b.maxY;
        m_anyBounds = false;
    }
    m_anyBounds = m_anyBounds || b.any;
    m_boundsCount = n;
    // For the same series, grown or of equal length, the order check is left to XIncreasing, which
    // looks at the appended points when next asked.
    if (!same || n < m_checked) {
        m_increasing = plotmath::NonDecreasing(Xs(), 0, n);
        m_checked = n;
    }
}

// Takes extents and time order from the record, so the cost does not depend on its length. The
// counter moves on each call, so the next paint reduces the curve anew. Extents get half a unit on
// both sides: values from 2 to 8 give 1.5 to 8.5. If either column has no extent, both axes fall
// back to the default box.
void mpSeriesData::Set(const Storage& record, SeriesColumn y) {
    ++m_changes;
    m_xs = record.TimePtr();
    m_ys = record.SeriesPtr(y);
    const size_t n = Count();
    const Extent ex = record.ExtentOf(SeriesColumn::Time), ey = record.ExtentOf(y);
    m_anyBounds = !ex.Empty() && !ey.Empty();
    const plotmath::Bounds none;
    minX = m_anyBounds ? ex.min - 0.5 : none.minX;
    maxX = m_anyBounds ? ex.max + 0.5 : none.maxX;
    minY = m_anyBounds ? ey.min - 0.5 : none.minY;
    maxY = m_anyBounds ? ey.max + 0.5 : none.maxY;
    m_boundsCount = n;
    m_increasing = record.TimeNonDecreasing();
    m_checked = n;
}

// The shorter length counts, so an index below Count() is valid in both arrays even while one is
// ahead of the other. A missing series counts as empty.
size_t mpSeriesData::Count() const {
    if (!m_xs || !m_ys) return 0;
    return std::min(m_xs->size(), m_ys->size());
}

// The result is cached in mutable members and extended from m_checked. Once the order is broken,
// appended points cannot mend it, so false stays without a scan until the series shrinks or is set
// anew.
bool mpSeriesData::XIncreasing() const {
    const size_t n = Count();
    if (n < m_checked) {
        // Shrunk behind our back: start over.
        m_increasing = plotmath::NonDecreasing(Xs(), 0, n);
    } else if (n > m_checked && m_increasing) {
        m_increasing = plotmath::NonDecreasing(Xs(), m_checked, n);
    }
    m_checked = n;
    return m_increasing;
}

// ---------------------------------------------------------------------------------------------

mpFXY::mpFXY(const wxString& name, int flags) : m_flags(flags) {
    // The legend picks its entries by this type, so a curve without it would not be listed.
    m_name = name;
    m_type = mpLAYER_PLOT;
}

// For halves of 400 and 300 with a right scale, the area runs from -350 to 350 across and from
// -270 to 265 down. The lower end is halfH - 35, where the time axis stands with mpALIGN_PROGRAM.
// Without a right scale it reaches the right edge at 400.
wxRect CurveArea(int halfW, int halfH, bool rightScale) {
    const int left = 50 - halfW, right = rightScale ? halfW - 50 : halfW;
    return wxRect(left, 30 - halfH, right - left, 2 * halfH - 65);
}

wxRect CurveArea(const mpCanvas& w) {
    bool rightScale = false;
    // The presence of a right axis layer decides, whatever its visibility. Drawing and the marker
    // test both come through here, so they agree on the area.
    for (const auto& [key, layer] : w.GetLayers())
        rightScale |= dynamic_cast<mpScaleYVorn*>(layer) != nullptr;
    return CurveArea(w.GetScrX() / 2, w.GetScrY() / 2, rightScale);
}

// The clip lasts until this method returns. The key line, titles and marker that Plot draws
// afterwards are therefore not cut, which matters because the key line and titles lie outside the
// curve area.
void mpFXY::DrawClippedCurve(wxDC& dc, mpCanvas& w) {
    const bool secondary = IsSecondary();
    dc.SetPen(m_pen);
    Rewind();
    // Zoomed or panned, a curve stays between the axes, clear of titles and labels.
    wxDCClipper clip(dc, CurveArea(w));
    DrawCurve(dc, w, secondary ? w.GetScaleY2() : w.GetScaleY(),
              secondary ? w.GetPosY2() : w.GetPosY());
}

void mpFXY::Plot(wxDC& dc, mpCanvas& w) {
    const bool secondary = IsSecondary();
    const double scaleY = secondary ? w.GetScaleY2() : w.GetScaleY();
    const double posY = secondary ? w.GetPosY2() : w.GetPosY();
    const int halfW = w.GetScrX() / 2, halfH = w.GetScrY() / 2;

    DrawClippedCurve(dc, w);
    // A short sample of the curve's pen, still set by DrawClippedCurve. It stands on row 10 for
    // the left scale and row 25 for the right; PlotSide centres the axis caption on the same row,
    // 5 pixels to its right.
    if (m_continuous) {
        const int keyY = (secondary ? 25 : 10) - halfH;
        dc.DrawLine(55 - halfW, keyY, 75 - halfW, keyY);
    }
    if (!secondary) DrawTitles(dc, w);
    if (m_markerValid) DrawMarker(dc, w, scaleY, posY);
}

namespace {
// The segments of a polyline (the first point alone as a dot) each stroked on their own, straight
// on the cairo context under dc: the same pixels as a DrawLine per segment, without the
// toolkit's work around every stroke, which costs as much as the stroke itself. False, with
// nothing drawn, where the toolkit must draw (no cairo context, a scaled page, a styled pen).
bool StrokeSegments(wxDC& dc, const wxPen& pen, const std::vector<PixelPoint>& points) {
    // The tests all come before the first cairo call, so a false return leaves the context
    // untouched and the caller can draw the whole curve itself. The points must not be empty, as
    // front() is read below.
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc || !pen.IsOk() || pen.GetStyle() != wxPENSTYLE_SOLID || pen.GetWidth() < 1 ||
        gc->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer())
        return false;
    double sx = 0, sy = 0, lx = 0, ly = 0;
    dc.GetUserScale(&sx, &sy);
    dc.GetLogicalScale(&lx, &ly);
    if (sx != 1 || sy != 1 || lx != 1 || ly != 1) return false;
    auto* cr = static_cast<cairo_t*>(gc->GetNativeContext());
    if (!cr) return false;
    // Save and restore keep the shift, colour, width and cap set here from leaking into what the
    // toolkit draws next on the same context.
    cairo_save(cr);
    // As the toolkit strokes: odd widths on pixel centres, the pen's colour, width and caps.
    if (gc->ShouldOffset()) cairo_translate(cr, 0.5, 0.5);
    const wxColour c = pen.GetColour();
    cairo_set_source_rgba(cr, c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0,
                          c.Alpha() / 255.0);
    cairo_set_line_width(cr, pen.GetWidth());
    cairo_set_line_cap(cr, pen.GetCap() == wxCAP_BUTT         ? CAIRO_LINE_CAP_BUTT
                           : pen.GetCap() == wxCAP_PROJECTING ? CAIRO_LINE_CAP_SQUARE
                                                              : CAIRO_LINE_CAP_ROUND);
    // Starting prev at the first point makes the first pass a line of zero length. With round or
    // projecting caps that is a dot, so a curve of one point still shows.
    const PixelPoint* prev = &points.front();
    for (const PixelPoint& p : points) {
        cairo_move_to(cr, prev->x, prev->y);
        cairo_line_to(cr, p.x, p.y);
        cairo_stroke(cr);
        prev = &p;
    }
    cairo_restore(cr);
    return true;
}
} // namespace

void mpFXY::DrawCurve(wxDC& dc, mpCanvas& w, double scaleY, double posY) {
    const mpSeriesData& data = Data();
    const size_t n = data.Count();
    if (n == 0) return;
    const float* xs = data.Xs();
    const float* ys = data.Ys();
    const int halfW = w.GetScrX() / 2, halfH = w.GetScrY() / 2;
    const double scaleX = w.GetScaleX(), posX = w.GetPosX();
    const PixelMap map{posX, scaleX, posY, scaleY};
    // Points further out than the pen reaches cannot change a visible pixel.
    const int margin = std::max(m_pen.GetWidth(), 1) + 2;

    // Searching for the visible part needs ordered x values and a positive, finite scale;
    // otherwise the whole series is reduced. With posX 100, scaleX 2, halfW 400 and a margin of 3,
    // the search runs from -101.5 to 301.5.
    plotmath::IndexRange range{0, n};
    if (scaleX > 0 && std::isfinite(scaleX) && data.XIncreasing())
        range = plotmath::VisibleRange(xs, n, posX + (-halfW - margin) / scaleX,
                                       posX + (halfW + margin) / scaleX);

    if (m_continuous) {
        ReduceCurve(data, range, map);
        if (m_reduced.empty()) return; // nothing finite to draw
        if (w.DrawsVectors()) {
            std::vector<wxPoint> line;
            line.reserve(m_reduced.size());
            for (const PixelPoint& p : m_reduced)
                line.emplace_back(p.x, p.y);
            // A polyline needs two points, so a lone one is doubled.
            if (line.size() == 1) line.push_back(line.front());
            dc.DrawLines(static_cast<int>(line.size()), line.data());
            return;
        }
        // Segment by segment, as cairo strokes short paths fastest and the antialiased
        // edges then stack as they would for the full curve.
        if (StrokeSegments(dc, m_pen, m_reduced)) return;
        // The toolkit's way of drawing the same thing: the first point as a dot, then one line per
        // segment.
        const PixelPoint& p0 = m_reduced.front();
        dc.DrawLine(p0.x, p0.y, p0.x, p0.y);
        for (size_t k = 1; k < m_reduced.size(); ++k)
            dc.DrawLine(m_reduced[k - 1].x, m_reduced[k - 1].y, m_reduced[k].x, m_reduced[k].y);
        return;
    }
    // Dots overwrite m_reduced. Were the kept state still valid, a switch back to a continuous
    // curve in the same view would draw the dots as if they were the reduced columns.
    m_reducedFor.valid = false; // the dots take the same memory
    // The grid covers the area plus the margin on both sides. With halfW 400 and a margin of 3 it
    // starts at -403 and is 807 wide, so that column 403 is still inside.
    m_dots.Reset(-halfW - margin, -halfH - margin, 2 * (halfW + margin) + 1,
                 2 * (halfH + margin) + 1);
    ReduceDots(xs, ys, range.begin, range.end, map, m_dots, m_reduced);
    // DrawPoint ignores the pen's width, so a wide pen marks its dots with a line of zero length.
    const bool wide = m_pen.GetWidth() > 1;
    for (const PixelPoint& p : m_reduced) {
        if (wide)
            dc.DrawLine(p.x, p.y, p.x, p.y);
        else
            dc.DrawPoint(p.x, p.y);
    }
}

// Has three outcomes: an identical view and range keeps m_reduced, a range that only grew at its
// end extends it, and anything else rebuilds it. The data's change counter is compared as well as
// the pointers, because values can change in place behind the same address.
void mpFXY::ReduceCurve(const mpSeriesData& data, const plotmath::IndexRange& range,
                        const PixelMap& map) {
    const float* xs = data.Xs();
    const float* ys = data.Ys();
    ReducedFor& kept = m_reducedFor;
    const bool sameView = kept.valid && kept.xs == xs && kept.ys == ys &&
                          kept.changes == data.Changes() && kept.begin == range.begin &&
                          kept.map.posX == map.posX && kept.map.scaleX == map.scaleX &&
                          kept.map.posY == map.posY && kept.map.scaleY == map.scaleY;
    if (sameView && kept.end == range.end) return;
    if (sameView && kept.end < range.end && data.XIncreasing() && map.scaleX > 0 &&
        !m_reduced.empty()) {
        // Only the last column drawn and those after it can change: its first point on.
        const int lastColumn = m_reduced.back().x;
        const float* from = std::partition_point(xs + range.begin, xs + kept.end, [&](float x) {
            return plotmath::PixelX(x, map.posX, map.scaleX) < lastColumn;
        });
        // A column can hold several points. Leaving one behind would draw column 120 partly from
        // its old state and partly from its new one.
        while (!m_reduced.empty() && m_reduced.back().x == lastColumn)
            m_reduced.pop_back();
        ReduceM4(xs, ys, static_cast<size_t>(from - xs), range.end, map, m_grown, true);
        m_reduced.insert(m_reduced.end(), m_grown.begin(), m_grown.end());
    } else {
        ReduceM4(xs, ys, range.begin, range.end, map, m_reduced, data.XIncreasing());
    }
    kept = {xs, ys, data.Changes(), range.begin, range.end, map, true};
}

void mpFXY::DrawTitles(wxDC& dc, mpCanvas& w) {
    // Without a name, the subtitle and footer are left out too.
    if (m_name.IsEmpty()) return;
    const int W = w.GetScrX(), H = w.GetScrY();
    const int halfW = W / 2, halfH = H / 2;
    wxCoord tx = 0, ty = 0;
    // The size is changed in the layer's own font, so each text sets its size, hands the font to
    // dc again and measures before drawing. Measuring earlier would place the text by the previous
    // font's extent.
    m_font.SetPointSize(11);
    dc.SetFont(m_font);
    dc.GetTextExtent(m_name, &tx, &ty);
    // Only the two low bits choose the place, so flags of 6 mean bottom left; the default branch
    // is bottom right.
    switch (m_flags & 3) {
    case mpALIGN_TITLE_TOP:
        dc.DrawText(m_name, 10 - tx / 2, 6 - halfH);
        break;
    case mpALIGN_TITLE_LEFT:
        dc.DrawText(m_name, 8 - halfW, 6 - halfH);
        break;
    case mpALIGN_TITLE_BOTTOM_LEFT:
        dc.DrawText(m_name, 8 - halfW, halfH - ty - 6);
        break;
    default:
        dc.DrawText(m_name, halfW - tx - 8, halfH - ty - 6);
        break;
    }
    if (!m_subtitle.IsEmpty()) {
        m_font.SetPointSize(10);
        dc.SetFont(m_font);
        dc.GetTextExtent(m_subtitle, &tx, &ty);
        dc.DrawText(m_subtitle, 10 - tx / 2, 20 - halfH);
    }
    if (!m_footer.IsEmpty()) {
        m_font.SetPointSize(8);
        dc.SetFont(m_font);
        dc.GetTextExtent(m_footer, &tx, &ty);
        dc.DrawText(m_footer, 60 - halfW, halfH - ty);
    }
}

// Keeps the point in data units rather than pixels, so zooming and panning move the marker with
// the curve. The marker stands at the cursor's x value, while the report carries the sample's own
// x on the left scale.
void mpFXY::Measure(mpCanvas& w) {
    if (!(IsSecondary() ? w.GetMeasureSecondary() : w.GetMeasurePrimary())) return;
    const double xValue = w.CursorValue();
    const mpSeriesData& data = Data();
    const size_t n = data.Count();
    const size_t i = plotmath::NearestIndex(data.Xs(), data.Ys(), n, xValue, data.XIncreasing());
    double x = 0, y = 0;
    // An index of n or more means no sample was found, as with an empty series. The earlier marker
    // then stays as it was and nothing is reported.
    if (i >= n || !GetXYAt(i, x, y)) return;
    m_markerAt = xValue;
    m_markerValue = y;
    m_markerValid = true;

    wxCommandEvent event(mpEVT_MEASURE, -1);
    if (IsSecondary()) {
        event.SetInt(2);
        event.SetString(wxString::Format("%f ", y));
    } else {
        event.SetInt(1);
        event.SetString(wxString::Format("%f %f", x, y));
    }
    // Reported after the marker fields are set, so a handler that reads them or repaints sees the
    // new point.
    w.ReportMeasure(event);
}

void mpFXY::DrawMarker(wxDC& dc, mpCanvas& w, double scaleY, double posY) {
    const int halfW = w.GetScrX() / 2, halfH = w.GetScrY() / 2;
    // Worked out anew on each paint from the stored point and the current view, and updated even
    // when the marker then turns out to be hidden.
    m_markerX = PixelX(m_markerAt, w.GetPosX(), w.GetScaleX());
    m_markerY = PixelY(m_markerValue, posY, scaleY);
    // Zoomed or panned away from the curves' area, the point hides, and its cursor with it.
    if (!CurveArea(w).Contains(m_markerX, m_markerY)) return;
    if (IsSecondary() ? w.GetMeasureSecondary() : w.GetMeasurePrimary()) {
        // Within the plot's own area, on a printed page as on the screen.
        dc.SetPen(*wxGREY_PEN);
        dc.DrawLine(m_markerX, -halfH, m_markerX, halfH);
        dc.DrawLine(-halfW, m_markerY, halfW, m_markerY);
    }
    // Outside the measuring mode the box still marks the last point, without the cursor lines and
    // in the pen that is current on dc.
    dc.DrawRectangle(m_markerX - 5, m_markerY - 5, 10, 10);
}

// ---------------------------------------------------------------------------------------------

mpScale::mpScale(const wxString& name, int align, bool ticks, bool secondaryRoom)
    : m_align(align), m_ticks(ticks), m_secondaryRoom(secondaryRoom) {
    m_name = name;
    m_type = mpLAYER_AXIS;
    m_pen = *wxGREY_PEN;
}

mpScaleX::mpScaleX(const wxString& name, int align, bool ticks, bool secondaryRoom)
    : mpScale(name, align, ticks, secondaryRoom) {
    m_font = StockFont(false);
}

namespace {
// Changes the layer's own pen, and sets it on dc again because dc does not follow later changes to
// a pen it was given. Callers must switch back to solid, or the next axis line would be dotted.
void SetPenStyle(wxDC& dc, wxPen& pen, wxPenStyle style) {
    pen.SetStyle(style);
    dc.SetPen(pen);
}

// Where a vertical scale stands; the two scales differ only in the program and far places.
int VerticalAxisX(int align, mpCanvas& w, int halfW, int programX, int farX) {
    switch (align) {
    case mpALIGN_BORDER_TOP:
        return halfW - 20;
    case mpALIGN_CENTER:
        // Where x = 0 falls: with posX 10 and scaleX 5 it is 50 pixels left of the centre.
        return -ToPixel(w.GetPosX() * w.GetScaleX());
    case mpALIGN_PROGRAM:
        return programX;
    case mpALIGN_BORDER_NEAR:
        return -halfW;
    case mpALIGN_BORDER_FAR:
        return farX;
    default:
        return 0;
    }
}
} // namespace

void mpScaleX::Plot(wxDC& dc, mpCanvas& w) {
    const int W = w.GetScrX(), H = w.GetScrY();
    const int halfW = W / 2, halfH = H / 2;
    int orgy = 0;
    switch (m_align) {
    case mpALIGN_BORDER_TOP:
        orgy = 10 - halfH;
        break;
    case mpALIGN_CENTER:
        // Where y = 0 falls. The sign is opposite to that of the vertical axis because pixels grow
        // downwards: posY 2 at scaleY 50 puts it 100 pixels below the centre.
        orgy = ToPixel(w.GetPosY() * w.GetScaleY());
        break;
    case mpALIGN_PROGRAM:
        orgy = halfH - 35;
        break;
    case mpALIGN_BORDER_NEAR:
        orgy = halfH - 1;
        break;
    case mpALIGN_BORDER_FAR:
        orgy = -halfH;
        break;
    default:
        break;
    }
    dc.SetPen(m_pen);
    dc.SetFont(m_font);
    dc.DrawLine(-halfW, orgy, halfW, orgy);

    const bool near = m_align == mpALIGN_BORDER_NEAR;
    const plotmath::Ticks ticks = plotmath::Ticks::Compute(w.GetScaleX(), w.GetPosX(), halfW);
    // Far enough left that the spacing test below cannot reject the first label.
    int last = -65535; // right end of the last label drawn
    for (const double n : ticks.values) {
        const int p = PixelX(n, w.GetPosX(), w.GetScaleX());
        // Keeps ticks clear of the left value axis, and of the right one when room is kept for it.
        // With halfW 400 that leaves -349 to 349.
        if (!(p > 50 - halfW && (p < halfW - 50 || !m_secondaryRoom))) continue;
        if (m_ticks) {
            dc.DrawLine(p, orgy, p, near ? orgy - 4 : orgy + 4);
        } else {
            SetPenStyle(dc, m_pen, wxPENSTYLE_DOT);
            dc.DrawLine(p, 30 - halfH, p, orgy);
            SetPenStyle(dc, m_pen, wxPENSTYLE_SOLID);
        }
        const wxString label = Wx(plotmath::TimeLabel(n));
        wxCoord tx = 0, ty = 0;
        // Measured first, because both tests below need the width. A label must start more than 64
        // pixels after the previous one ends: after an end at 100, a label 40 wide needs its tick
        // at 185 or beyond.
        dc.GetTextExtent(label, &tx, &ty);
        // A label the plot's right edge would cut is left out: its tick still shows the time.
        if (p - tx / 2 - last > 64 && p + tx - tx / 2 <= halfW) {
            dc.DrawText(label, p - tx / 2, near ? orgy - ty - 4 : orgy + 4);
            last = p + tx / 2;
        }
    }
    if (m_align != mpALIGN_BORDER_TOP) {
        wxCoord tx = 0, ty = 0;
        dc.GetTextExtent(m_name, &tx, &ty);
        if (near)
            dc.DrawText(m_name, halfW - tx - 4, orgy - 2 * ty - 4);
        else
            dc.DrawText(m_name, 0, orgy + ty);
    }
}

// The caption starts as the name up to its first space, or the whole name if it has none.
mpScaleY::mpScaleY(const wxString& name, int align, bool ticks, bool secondaryRoom)
    : mpScale(name, align, ticks, secondaryRoom), m_caption(name.BeforeFirst(' ')) {
    m_font = StockFont(true);
}

void mpScaleY::Plot(wxDC& dc, mpCanvas& w) {
    PlotSide(dc, w, false);
}

// Both vertical scales: the left one on the primary view (flow, volume, or pressure alone), the
// right one (grey) on the secondary view of the pressure beside flow or volume.
void mpScaleY::PlotSide(wxDC& dc, mpCanvas& w, bool right) {
    const int W = w.GetScrX(), H = w.GetScrY();
    const int halfW = W / 2, halfH = H / 2;
    if (right) m_pen = *wxGREY_PEN;
    dc.SetPen(m_pen);
    dc.SetFont(m_font);
    const int orgx = right ? VerticalAxisX(m_align, w, halfW, 40 - halfW, halfW - 50)
                           : VerticalAxisX(m_align, w, halfW, 50 - halfW, halfW - 1);
    dc.DrawLine(orgx, -halfH, orgx, halfH);

    const bool near = m_align == mpALIGN_BORDER_NEAR;
    const double scale = right ? w.GetScaleY2() : w.GetScaleY();
    const double pos = right ? w.GetPosY2() : w.GetPosY();
    const plotmath::Ticks ticks = plotmath::Ticks::Compute(scale, pos, halfH);
    // Far enough down that the first label passes the spacing test. Labels are then compared
    // upwards, so the ticks need to come in rising value order.
    int last = 65536; // top of the last label drawn
    int widest = 0;   // of the labels drawn
    for (const double n : ticks.values) {
        const int p = PixelY(n, pos, scale);
        // Both scales leave the lowest 30 pixels free for the time axis; only the left one also
        // leaves the top 30 free.
        if (p >= halfH - 30 || (!right && p <= 30 - halfH)) continue;
        if (m_ticks) {
            if (right)
                dc.DrawLine(orgx + 4, p, orgx, p);
            else if (near)
                dc.DrawLine(orgx, p, orgx + 4, p);
            else
                dc.DrawLine(orgx - 4, p, orgx, p);
        } else {
            SetPenStyle(dc, m_pen, wxPENSTYLE_DOT);
            if (right)
                dc.DrawLine(-W, p, W, p);
            else
                dc.DrawLine(orgx, p, m_secondaryRoom ? halfW - 50 : halfW, p);
            SetPenStyle(dc, m_pen, wxPENSTYLE_SOLID);
        }
        const wxString label =
            Wx(right ? plotmath::ValueLabel1(n) : plotmath::ValueLabel(n, ticks.dig));
        wxCoord tx = 0, ty = 0;
        dc.GetTextExtent(label, &tx, &ty);
        // Compares this label's centre with the top of the one below. With that top at 100 and a
        // height of 12, the next label needs p at 73 or less, which leaves at least 21 pixels
        // between them.
        if (ty / 2 + last - p > 32) {
            const int x = near ? orgx + 4 : right ? orgx + 6 : orgx - tx - 4;
            dc.DrawText(label, x, p - ty / 2);
            last = p - ty / 2;
            widest = std::max(widest, static_cast<int>(tx));
        }
    }
    // An axis at this position gets neither title nor caption, and the near one returns after its
    // title without a caption.
    if (m_align == mpALIGN_BORDER_TOP) return;
    wxCoord tx = 0, ty = 0;
    dc.GetTextExtent(m_name, &tx, &ty);
    if (near) {
        dc.DrawText(m_name, orgx - tx - 4, ty - halfH + 4);
        return;
    }
    // A title standing beside the scale goes beside its widest label, inside the window: its
    // height ty is its width on the screen.
    constexpr int kTitleGap = 3;
    // Turned by -90 degrees, the text reads downwards and its height extends left of the anchor,
    // hence the added ty. With the axis at 350, labels 30 wide and ty 14, the anchor would be 403
    // and is held at halfW, 400. Starting at -tx / 2 centres it vertically.
    if (right) {
        if (m_align == mpALIGN_BORDER_FAR)
            dc.DrawRotatedText(m_name, std::min(orgx + 6 + widest + kTitleGap + ty, halfW), -tx / 2,
                               -90);
        else
            dc.DrawText(m_name, orgx + 4, 4 - halfH);
    } else {
        // The mirror case: turned by 90 degrees, the text reads upwards from tx / 2 and its height
        // extends right of the anchor. With the axis at -350 and the same sizes, -401 is held at
        // -400.
        if (m_align == mpALIGN_BORDER_FAR)
            dc.DrawText(m_name, orgx - tx - 4, 4 - halfH);
        else
            dc.DrawRotatedText(m_name, std::max(orgx - 4 - widest - kTitleGap - ty, -halfW), tx / 2,
                               90);
    }
    // The caption above the scale: the left one's own, the right one's first word of its name.
    const wxString caption = right ? m_name.BeforeFirst(' ') : m_caption;
    // Reuses tx and ty, so it has to follow the title, which is placed by the extent of the full
    // name.
    dc.GetTextExtent(caption, &tx, &ty);
    dc.DrawText(caption, 80 - halfW, (right ? 25 : 10) - halfH - ty / 2);
}

mpScaleYVorn::mpScaleYVorn(const wxString& name, int align, bool ticks)
    : mpScaleY(name, align, ticks, false) {}

void mpScaleYVorn::Plot(wxDC& dc, mpCanvas& w) {
    PlotSide(dc, w, true);
}

// ---------------------------------------------------------------------------------------------

mpInfoLayer::mpInfoLayer(const wxRect& rect, const wxBrush* brush) : m_dim(rect) {
    m_type = mpLAYER_INFO;
    // Without a brush the layer's own stays unset, which is why the legend tests IsOk() before
    // using it.
    if (brush) m_brush = *brush;
}

mpInfoLegend::mpInfoLegend(const wxRect& rect, const wxBrush* brush) : mpInfoLayer(rect, brush) {}

void mpInfoLegend::Plot(wxDC& dc, mpCanvas& w) {
    if (!m_visible) return;
    // The box is placed by the canvas's legend offset from the centre, not by the layer's
    // rectangle.
    const int x = ToPixel(w.GetLegendOffsetX());
    const int y = ToPixel(w.GetLegendOffsetY());
    if (m_brush.IsOk()) dc.SetBrush(m_brush);
    dc.SetFont(m_font);

    struct Entry {
        const mpLayer* layer;
        wxString text;
        wxCoord ty;
    };
    // Texts are gathered and measured first, because the grey box must have its final size and be
    // drawn before the text that lies on it.
    std::vector<Entry> entries;
    int width = 20, height = 5;
    for (const auto& [key, layer] : w.GetLayers()) {
        if (layer->GetLayerType() != mpLAYER_PLOT || !layer->IsVisible() || !layer->IsMarkerValid())
            continue;
        const wxString text = layer->GetLegendName() +
                              Wx(plotmath::LegendValue(layer->GetMarkerValue())) + layer->GetUnit();
        wxCoord tx = 0, ty = 0;
        dc.GetTextExtent(text, &tx, &ty);
        // 20 pixels on the left hold the line sample and 5 stay free on the right. A text 60 wide
        // gives a box of 85; one of 62 then still fits, while one of 70 widens it to 95.
        if (tx + 20 >= width) width = tx + 25;
        height += ty;
        entries.push_back({layer, text, ty});
    }
    // With no measured curve, not even an empty box is drawn.
    if (entries.empty()) return;
    dc.SetPen(m_pen);
    dc.SetBrush(*wxLIGHT_GREY_BRUSH);
    dc.DrawRectangle(x, y, width, height + 5);
    // Rows follow the canvas's key order. Two entries 14 high stand at y and y + 14 in a box 38
    // high, with 5 pixels above and below the text.
    for (size_t k = 0; k < entries.size(); ++k) {
        const int ty = entries[k].ty;
        const int row = y + static_cast<int>(k) * ty;
        dc.SetPen(entries[k].layer->GetPen());
        dc.DrawLine(x + 5, row + ty / 2 + 5, x + 15, row + ty / 2 + 5);
        dc.DrawText(entries[k].text, x + 20, row + 5);
    }
}
