#pragma once

// The plot window: a scrolled window holding keyed layers, painted double-buffered, with a
// second vertical scale, a measuring cursor, mouse panning/zooming and a popup menu.

#include <map>

#include <wx/bitmap.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>

#include "plot/PlotMath.h"
#include "plot/mpCanvas.h"
#include "plot/mpLayers.h"

class mpSpanLayer;

// Popup menu ids.
enum {
    mpID_FIT = 2000,
    mpID_ZOOM_IN = 2001,
    mpID_ZOOM_OUT = 2002,
    mpID_CENTER = 2003,
};

class mpWindow : public wxScrolledWindow, public mpCanvas {
  public:
    mpWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0);
    ~mpWindow() override;

    // The plot's scales, not the scroll helper's.
    using mpCanvas::GetScaleX;
    using mpCanvas::GetScaleY;

    // Layers are referred to, never owned.
    bool AddLayer(mpLayer* layer);
    void RemoveLayerAt(int key);

    void UpdateAll();
    void Fit();
    void ZoomIn();
    void ZoomOut();

    void SetMeasurePrimary(bool on);
    void SetMeasureSecondary(bool on);

    // The window's pixels as they are on the screen.
    wxBitmap CaptureBitmap();
    // Background and every layer, origin at the centre; used by painting, printing and tests.
    void Render(wxDC& dc, wxSize size);
    // Measured points go to the parent window.
    void ReportMeasure(wxCommandEvent& event) override;

    wxMenu* GetPopupMenu() { return &m_popmenu; }
    // Whether the right button moved since its press (panning rather than a click).
    bool GetMouseMoved() const { return m_mouseMovedAfterRightClick; }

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
    void UpdateScrollbars();
    void CenterAt(int clickX, int clickY);
    void Zoom(double factor);
    // The measuring cursor to a client column: it stands on that time from then on.
    void MoveCursor(int clientX, int clientY);
    void SpanChanged();

    int m_clickedX = 0, m_clickedY = 0;
    wxPoint m_rightClick;
    bool m_mouseMovedAfterRightClick = false;
    bool m_enableDoubleBuffer = true;
    wxBitmap m_buffer;
    wxMenu m_popmenu;
    bool m_settingScroll = false;

    mpSpanLayer* m_spanLayer = nullptr;
    bool m_spanDragging = false;

    wxDECLARE_ABSTRACT_CLASS(mpWindow);
    wxDECLARE_NO_COPY_CLASS(mpWindow);
};
