#pragma once

// What the layers draw from: the layers in key order, the view (scales and centres), the size of
// the area being drawn and the measuring cursor. The plot window is one; a report page is
// another, drawn without any window (and without the toolkit's display).

#include <map>
#include <optional>

#include "plot/PlotMath.h"

class mpLayer;
class wxCommandEvent;
class wxDC;

class mpCanvas {
  public:
    virtual ~mpCanvas() = default;

    // Layers are referred to, never owned.
    bool AddLayer(mpLayer* layer);
    void RemoveLayerAt(int key);
    mpLayer* GetLayer(int key) const;
    int CountLayers() const { return static_cast<int>(m_layers.size()); }
    // Key-ordered layers (for the legend).
    const std::map<int, mpLayer*>& GetLayers() const { return m_layers; }

    // Every layer in key order onto dc as it stands (origin, scale), in the coordinates of the
    // last drawing size.
    void PlotLayers(wxDC& dc);
    // The bounds of the curves; false when no layer has any.
    bool UpdateBBox();
    // The view that shows every curve in an area of width x height; false when there is none.
    bool FitTo(int width, int height);
    // Width and height of the area being drawn.
    int GetScrX() const { return m_scrX; }
    int GetScrY() const { return m_scrY; }
    void SetDrawSize(int width, int height) {
        m_scrX = width;
        m_scrY = height;
    }
    // A measured point (mpEVT_MEASURE) from a layer's cursor; nobody hears it by default.
    virtual void ReportMeasure(wxCommandEvent&) {}
    // Every curve in a measuring mode marks its sample nearest the cursor and reports it. Done
    // when the cursor or the data move, never while painting.
    void Measure();
    // Vector output (a PDF page) takes a curve as a few long lines: each stroke costs there,
    // and no pixels are stacked.
    virtual bool DrawsVectors() const { return false; }

    double GetScaleX() const { return m_view.scaleX; }
    double GetScaleY() const { return m_view.scaleY; }
    double GetPosX() const { return m_view.posX; }
    double GetPosY() const { return m_view.posY; }
    double GetScaleY2() const { return m_view.scaleY2; }
    double GetPosY2() const { return m_view.posY2; }
    void SetScaleX(double v) { m_view.scaleX = v; }
    void SetScaleY(double v) { m_view.scaleY = v; }
    void SetPosX(double v) { m_view.posX = v; }
    void SetPosY(double v) { m_view.posY = v; }
    void SetScaleY2(double v) { m_view.scaleY2 = v; }
    void SetPosY2(double v) { m_view.posY2 = v; }
    const plotmath::View& GetView() const { return m_view; }
    void SetView(const plotmath::View& v) { m_view = v; }

    double GetMinX() const { return m_minX; }
    double GetMaxX() const { return m_maxX; }
    double GetMinY() const { return m_minY; }
    double GetMaxY() const { return m_maxY; }
    double GetMinY2() const { return m_minY2; }
    double GetMaxY2() const { return m_maxY2; }

    bool GetMeasurePrimary() const { return m_measurePrimary; }
    bool GetMeasureSecondary() const { return m_measureSecondary; }
    int GetMouseX() const { return m_mouseX; }
    int GetMouseY() const { return m_mouseY; }
    // The cursor at a pixel column of the last drawing size.
    void SetMouseX(int x) {
        m_mouseX = x;
        m_cursorValue.reset();
    }
    // The cursor stands on a time (seconds), so that zoom and pan keep it on its sample.
    void SetCursorValue(double x) { m_cursorValue = x; }
    bool HasCursorValue() const { return m_cursorValue.has_value(); }
    double CursorValue() const;
    void SetMouseY(int y) { m_mouseY = y; }
    double GetLegendOffsetX() const { return m_legendOffsetX; }
    double GetLegendOffsetY() const { return m_legendOffsetY; }
    void SetLegendOffset(double x, double y) {
        m_legendOffsetX = x;
        m_legendOffsetY = y;
    }

  protected:
    // Layers drawn over the others' scales (a compared record) widen the bounds to fit.
    void WidenBBox(mpLayer& layer);

    std::map<int, mpLayer*> m_layers;
    plotmath::View m_view;
    double m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0;
    double m_minY2 = 0.0, m_maxY2 = 0.0;
    int m_scrX = 0, m_scrY = 0;
    bool m_measurePrimary = false;
    bool m_measureSecondary = false;
    int m_mouseX = 0, m_mouseY = 0;
    std::optional<double> m_cursorValue; // none: where m_mouseX is
    double m_legendOffsetX = 0.0, m_legendOffsetY = 0.0;
};
