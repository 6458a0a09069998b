#pragma once

// The layers the plot window draws: curves on the left or right vertical scale, the time axis,
// the two value axes and the legend. Coordinates are in pixels relative to the plot centre.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/object.h>
#include <wx/pen.h>
#include <wx/string.h>

#include "data/Storage.h"
#include "plot/M4.h"

class mpCanvas;

// A measured point from a curve, matched for any id: integer 1 with "%f %f" from a left-scale
// curve, 2 with "%f " from the right-scale pressure curve.
wxDECLARE_EVENT(mpEVT_MEASURE, wxCommandEvent);

// Where curves are drawn, centre origin: between the value axes (the right one when a right
// scale is shown), below the titles and above the time axis.
wxRect CurveArea(int halfW, int halfH, bool rightScale);
// The curve area of the window's last paint, by the layers it holds.
wxRect CurveArea(const mpCanvas& w);

enum mpLayerType { mpLAYER_UNDEF = 0, mpLAYER_AXIS = 1, mpLAYER_PLOT = 2, mpLAYER_INFO = 3 };

// Title placement codes of a series (m_flags & 3).
enum {
    mpALIGN_TITLE_TOP = 0,
    mpALIGN_TITLE_LEFT = 1,
    mpALIGN_TITLE_BOTTOM_LEFT = 2,
    mpALIGN_TITLE_BOTTOM_RIGHT = 3
};

// Axis position codes (m_align).
enum {
    mpALIGN_BORDER_TOP = 0, // time axis at the top; value axis at the right edge minus 20
    mpALIGN_CENTER = 1,     // through the origin of the other axis
    mpALIGN_PROGRAM = 2,    // the position the program uses (bottom / left)
    mpALIGN_BORDER_NEAR = 4,
    mpALIGN_BORDER_FAR = 5,
};

class mpLayer : public wxObject {
  public:
    mpLayer();
    ~mpLayer() override = default;

    virtual bool HasBBox() { return true; }
    virtual double GetMinX() { return -1.0; }
    virtual double GetMaxX() { return 1.0; }
    virtual double GetMinY() { return -1.0; }
    virtual double GetMaxY() { return 1.0; }
    virtual void Plot(wxDC& dc, mpCanvas& w);
    // Takes a measurement at the canvas's cursor (curves in a measuring mode).
    virtual void Measure(mpCanvas&) {}
    // Layers drawn on the scales of the others widen them to fit: 1 the left scale (and the
    // time axis), 2 the right one; 0 for layers that set the scales or take no part in them.
    virtual int WidensScale() const { return 0; }

    void SetName(const wxString& name) { m_name = name; }
    const wxString& GetName() const { return m_name; }
    void SetSubtitle(const wxString& s) { m_subtitle = s; }
    const wxString& GetSubtitle() const { return m_subtitle; }
    void SetFooter(const wxString& s) { m_footer = s; }
    const wxString& GetFooter() const { return m_footer; }
    void SetLegendName(const wxString& s) { m_legendName = s; }
    wxString GetLegendName() const { return m_legendName; }
    void SetUnit(const wxString& s) { m_unit = s; }
    wxString GetUnit() const { return m_unit; }
    void SetPen(const wxPen& pen) { m_pen = pen; }
    const wxPen& GetPen() const { return m_pen; }
    void SetFont(const wxFont& font) { m_font = font; }
    const wxFont& GetFont() const { return m_font; }
    void SetBrush(const wxBrush& brush) { m_brush = brush; }
    const wxBrush& GetBrush() const { return m_brush; }
    void SetContinuity(bool on) { m_continuous = on; }
    bool GetContinuity() const { return m_continuous; }
    void SetMarkerValid(bool on) { m_markerValid = on; }
    bool IsMarkerValid() const { return m_markerValid; }
    double GetMarkerValue() const { return m_markerValue; }
    void SetVisible(bool on) { m_visible = on; }
    bool IsVisible() const { return m_visible; }
    int GetLayerType() const { return m_type; }

  protected:
    wxString m_legendName;
    wxString m_unit;
    bool m_markerValid = false;
    double m_markerValue = 0.0;
    wxFont m_font;
    wxPen m_pen;
    wxString m_name;
    wxString m_subtitle;
    wxString m_footer;
    bool m_continuous = false;
    wxBrush m_brush;
    int m_type = mpLAYER_UNDEF;
    bool m_visible = true;

    wxDECLARE_ABSTRACT_CLASS(mpLayer);
};

// Point storage shared by both series classes. Refers to the record's series (no copy) and
// reads their size at paint time, since a live record grows between paints.
class mpSeriesData {
  public:
    void Set(ConstSeriesPtr xs, ConstSeriesPtr ys);
    // A record's series with what the record keeps about them: nothing is scanned.
    void Set(const Storage& record, SeriesColumn y);
    size_t Count() const;
    const float* Xs() const { return m_xs ? m_xs->data() : nullptr; }
    const float* Ys() const { return m_ys ? m_ys->data() : nullptr; }
    // True when the x values (first Count()) are finite and never decrease. Checked once per
    // SetData and only over appended points afterwards.
    bool XIncreasing() const;
    // Bounding box over the finite points, padded by 0.5; (-1, 1, -1, 1) without one.
    double minX = -1, maxX = 1, minY = -1, maxY = 1;
    // Changes whenever points may have changed; stays while the series only grow (a live
    // record), so that what was drawn of the points there before can be kept.
    uint64_t Changes() const { return m_changes; }

  private:
    ConstSeriesPtr m_xs, m_ys;
    uint64_t m_changes = 0;
    size_t m_boundsCount = 0; // points the bounding box covers
    bool m_anyBounds = false; // the box holds at least one finite point
    mutable size_t m_checked = 0;
    mutable bool m_increasing = true;
};

// Drawing code for a curve on either vertical scale.
class mpFXY : public mpLayer {
  public:
    explicit mpFXY(const wxString& name = wxEmptyString, int flags = mpALIGN_TITLE_TOP);

    void Plot(wxDC& dc, mpCanvas& w) override;
    // In the measuring mode of its scale: marks the sample nearest the cursor and reports it.
    void Measure(mpCanvas& w) override;

    virtual void Rewind() = 0;
    virtual bool GetNextXY(double& x, double& y) = 0;
    virtual bool GetXYAt(size_t index, double& x, double& y) = 0;
    virtual size_t GetCount() = 0;

    int GetMarkerX() const { return m_markerX; }
    int GetMarkerY() const { return m_markerY; }
    int GetFlags() const { return m_flags; }

  protected:
    // Raw access for the fast paths; null when empty.
    virtual const mpSeriesData& Data() const = 0;
    // Secondary (right) scale?
    virtual bool IsSecondary() const { return false; }

    int m_flags;
    int m_markerX = 0;
    int m_markerY = 0;
    double m_markerAt = 0.0; // the cursor's x value when the point was measured

    // The curve alone, clipped to the curve area.
    void DrawClippedCurve(wxDC& dc, mpCanvas& w);

  private:
    void DrawCurve(wxDC& dc, mpCanvas& w, double scaleY, double posY);
    void DrawTitles(wxDC& dc, mpCanvas& w);
    // The cursor lines (in the measuring mode) and the marker, while the point is in view.
    void DrawMarker(wxDC& dc, mpCanvas& w, double scaleY, double posY);

    // The curve reduced to pixel columns (first, top, bottom, last of each) for a view. Kept
    // while neither the points nor the view change, so that a repaint reduces nothing; points
    // appended since only reduce the columns they reach.
    void ReduceCurve(const mpSeriesData& data, const plotmath::IndexRange& range,
                     const PixelMap& map);
    struct ReducedFor {
        const float* xs = nullptr;
        const float* ys = nullptr;
        uint64_t changes = 0;
        size_t begin = 0, end = 0;
        PixelMap map;
        bool valid = false;
    };
    ReducedFor m_reducedFor;
    // Reused between paints so that drawing allocates nothing once warmed up.
    std::vector<PixelPoint> m_reduced;
    std::vector<PixelPoint> m_grown;
    DotSet m_dots;

    wxDECLARE_ABSTRACT_CLASS(mpFXY);
};

// The point data and accessors shared by both vector classes.
template <class Base> class mpVectorData : public Base {
  public:
    using Base::Base;

    // Refers to the record's series; they may grow later (the shorter length counts).
    void SetData(ConstSeriesPtr xs, ConstSeriesPtr ys) { m_data.Set(std::move(xs), std::move(ys)); }
    // A record's time and y series, its kept extents taken for the bounding box.
    void SetData(const Storage& record, SeriesColumn y) { m_data.Set(record, y); }
    // Copies (for tests and small fixed data).
    void SetData(std::span<const float> xs, std::span<const float> ys) {
        m_data.Set(std::make_shared<const Series>(xs.begin(), xs.end()),
                   std::make_shared<const Series>(ys.begin(), ys.end()));
    }

    bool HasBBox() override { return true; }
    double GetMinX() override { return m_data.minX; }
    double GetMaxX() override { return m_data.maxX; }
    double GetMinY() override { return m_data.minY; }
    double GetMaxY() override { return m_data.maxY; }

    void Rewind() override { m_index = 0; }
    bool GetNextXY(double& x, double& y) override {
        if (!GetXYAt(m_index, x, y)) return false;
        ++m_index;
        return true;
    }
    bool GetXYAt(size_t index, double& x, double& y) override {
        if (index >= m_data.Count()) return false;
        x = m_data.Xs()[index];
        y = m_data.Ys()[index];
        return true;
    }
    size_t GetCount() override { return m_data.Count(); }

  protected:
    const mpSeriesData& Data() const override { return m_data; }

    mpSeriesData m_data;
    size_t m_index = 0;
};

// A curve on the left scale.
class mpFXYVector : public mpVectorData<mpFXY> {
  public:
    explicit mpFXYVector(const wxString& name = wxEmptyString, int flags = mpALIGN_TITLE_TOP)
        : mpVectorData<mpFXY>(name, flags) {}

    wxDECLARE_ABSTRACT_CLASS(mpFXYVector);
};

// Drawing on the right scale: no titles, key line on the second row.
class mpFXYVorn : public mpFXY {
  public:
    explicit mpFXYVorn(const wxString& name = wxEmptyString, int flags = mpALIGN_TITLE_TOP)
        : mpFXY(name, flags) {}

  protected:
    bool IsSecondary() const override { return true; }

    wxDECLARE_ABSTRACT_CLASS(mpFXYVorn);
};

// A curve on the right scale.
class mpFXYVectorVorn : public mpVectorData<mpFXYVorn> {
  public:
    explicit mpFXYVectorVorn(const wxString& name = wxEmptyString, int flags = mpALIGN_TITLE_TOP)
        : mpVectorData<mpFXYVorn>(name, flags) {}

    wxDECLARE_ABSTRACT_CLASS(mpFXYVectorVorn);
};

// Common axis state.
class mpScale : public mpLayer {
  public:
    mpScale(const wxString& name, int align, bool ticks, bool secondaryRoom);

    bool HasBBox() override { return false; }
    void SetTicks(bool ticks) { m_ticks = ticks; }
    bool GetTicks() const { return m_ticks; }
    void SetSecondaryRoom(bool on) { m_secondaryRoom = on; }
    bool GetSecondaryRoom() const { return m_secondaryRoom; }
    void SetAlign(int align) { m_align = align; }
    int GetAlign() const { return m_align; }

  protected:
    int m_align;
    bool m_ticks;
    bool m_secondaryRoom;

    wxDECLARE_ABSTRACT_CLASS(mpScale);
};

// The time axis: clock-time labels of seconds.
class mpScaleX : public mpScale {
  public:
    mpScaleX(const wxString& name = wxT("X"), int align = mpALIGN_CENTER, bool ticks = true,
             bool secondaryRoom = false);
    void Plot(wxDC& dc, mpCanvas& w) override;

    wxDECLARE_ABSTRACT_CLASS(mpScaleX);
};

// The left value axis (primary scale).
class mpScaleY : public mpScale {
  public:
    mpScaleY(const wxString& name = wxT("Y"), int align = mpALIGN_CENTER, bool ticks = true,
             bool secondaryRoom = false);
    void Plot(wxDC& dc, mpCanvas& w) override;

    void SetCaption(const wxString& caption) { m_caption = caption; }
    const wxString& GetCaption() const { return m_caption; }

  protected:
    void PlotSide(wxDC& dc, mpCanvas& w, bool right);

    wxString m_caption;

    wxDECLARE_ABSTRACT_CLASS(mpScaleY);
};

// The right value axis (secondary scale).
class mpScaleYVorn : public mpScaleY {
  public:
    mpScaleYVorn(const wxString& name = wxT("Y"), int align = mpALIGN_BORDER_FAR,
                 bool ticks = true);
    void Plot(wxDC& dc, mpCanvas& w) override;

    wxDECLARE_ABSTRACT_CLASS(mpScaleYVorn);
};

// Base of information layers: a rectangle relative to the plot centre.
class mpInfoLayer : public mpLayer {
  public:
    mpInfoLayer(const wxRect& rect, const wxBrush* brush);

    bool HasBBox() override { return false; }
    virtual bool Inside(const wxPoint& point) const { return m_dim.Contains(point); }
    virtual void Move(const wxPoint& delta) { m_dim.Offset(delta); }
    wxPoint GetPosition() const { return m_dim.GetTopLeft(); }
    const wxRect& GetRectangle() const { return m_dim; }

  protected:
    wxRect m_dim;

    wxDECLARE_ABSTRACT_CLASS(mpInfoLayer);
};

// Lists the measured value of every visible series that has a marker.
class mpInfoLegend : public mpInfoLayer {
  public:
    mpInfoLegend(const wxRect& rect = wxRect(), const wxBrush* brush = wxWHITE_BRUSH);
    void Plot(wxDC& dc, mpCanvas& w) override;

    wxDECLARE_ABSTRACT_CLASS(mpInfoLegend);
};
