#pragma once

// The plot window: a scrolled window holding keyed layers, painted double-buffered, with a
// second vertical scale, a measuring cursor, mouse panning/zooming and a popup menu.

#include <map>

#include <wx/bitmap.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>

#include "plot/PlotMath.h"
#include "plot/mpLayers.h"

class mpSpanLayer;

// Popup menu ids.
enum {
    mpID_FIT = 2000,
    mpID_ZOOM_IN = 2001,
    mpID_ZOOM_OUT = 2002,
    mpID_CENTER = 2003,
};

class mpWindow : public wxScrolledWindow {
  public:
    mpWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0);
    ~mpWindow() override;

    // Layers are referred to, never owned.
    bool AddLayer(mpLayer* layer);
    void RemoveLayerAt(int key);
    mpLayer* GetLayer(int key) const;
    int CountLayers() const { return static_cast<int>(m_layers.size()); }

    void UpdateAll();
    void Fit();
    void ZoomIn();
    void ZoomOut();

    void SetMeasurePrimary(bool on);
    void SetMeasureSecondary(bool on);
    bool GetMeasurePrimary() const { return m_measurePrimary; }
    bool GetMeasureSecondary() const { return m_measureSecondary; }

    // The window's pixels as they are on the screen.
    wxBitmap CaptureBitmap();
    // Background and every layer, origin at the centre; used by painting, printing and tests.
    void Render(wxDC& dc, wxSize size);
    // Every layer in key order onto dc as it stands (origin, scale), in the coordinates of the
    // last paint: the printout's way of drawing the plot at another size.
    void PlotLayers(wxDC& dc);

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

    int GetMouseX() const { return m_mouseX; }
    int GetMouseY() const { return m_mouseY; }
    void SetMouseX(int x) { m_mouseX = x; }
    void SetMouseY(int y) { m_mouseY = y; }
    double GetLegendOffsetX() const { return m_legendOffsetX; }
    double GetLegendOffsetY() const { return m_legendOffsetY; }
    void SetLegendOffset(double x, double y) {
        m_legendOffsetX = x;
        m_legendOffsetY = y;
    }

    // Width and height of the area being drawn (the client size while painting the window,
    // the target size while rendering elsewhere).
    int GetScrX() const { return m_scrX; }
    int GetScrY() const { return m_scrY; }

    wxMenu* GetPopupMenu() { return &m_popmenu; }
    // Whether the right button moved since its press (panning rather than a click).
    bool GetMouseMoved() const { return m_mouseMovedAfterRightClick; }

    // Key-ordered layers (for the legend).
    const std::map<int, mpLayer*>& GetLayers() const { return m_layers; }

    // Mouse and menu handlers; public so that tests can drive them directly.
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouseLeftDown(wxMouseEvent& event);
    void OnMouseLeftRelease(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseRightDown(wxMouseEvent& event);
    void OnMouseRightRelease(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnCenter(wxCommandEvent& event);
    void OnFit(wxCommandEvent& event);
    void OnZoomIn(wxCommandEvent& event);
    void OnZoomOut(wxCommandEvent& event);

    // Shift+left click sets the span's start, the next its end (or shift+drag); Escape clears
    // it. Null: no span is taken.
    void SetSpanLayer(mpSpanLayer* layer) { m_spanLayer = layer; }
    void OnKeyDown(wxKeyEvent& event);
    // The x value (seconds) under a client pixel column.
    double XValueAt(int clientX) const;

    // Where the last right click without movement happened (client coordinates).
    wxPoint GetClickedPoint() const { return wxPoint(m_clickedX, m_clickedY); }
    void SetClickedPoint(const wxPoint& p) {
        m_clickedX = p.x;
        m_clickedY = p.y;
    }

    // A moved thumb moves the view (and the thumbs are then set again from it).
    void OnScroll(wxScrollWinEvent& event);
    // The scroll helper's own scrolling is not used: the paint draws the view.
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

  protected:
    // Opens the popup menu (modal on GTK); tests replace it.
    virtual void ShowPopupMenu(const wxPoint& at);

  private:
    void KeepScrollBarsBesideThePlot();
    bool UpdateBBox();
    void WidenBBox(mpLayer& layer);
    void UpdateScrollbars();
    void CenterAt(int clickX, int clickY);
    void SpanChanged();

    std::map<int, mpLayer*> m_layers;
    plotmath::View m_view;
    double m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0;
    int m_scrX = 0, m_scrY = 0;
    int m_clickedX = 0, m_clickedY = 0;
    wxPoint m_rightClick;
    bool m_mouseMovedAfterRightClick = false;
    bool m_enableDoubleBuffer = true;
    wxBitmap m_buffer;
    wxMenu m_popmenu;
    bool m_settingScroll = false;

    bool m_measurePrimary = false;
    bool m_measureSecondary = false;
    double m_minY2 = 0.0, m_maxY2 = 0.0;
    int m_mouseX = 0, m_mouseY = 0;
    double m_legendOffsetX = 0.0, m_legendOffsetY = 0.0;
    mpSpanLayer* m_spanLayer = nullptr;
    bool m_spanDragging = false;

    wxDECLARE_ABSTRACT_CLASS(mpWindow);
    wxDECLARE_NO_COPY_CLASS(mpWindow);
};
