/*
 * Turns mouse, wheel, key, menu and scroll bar input into changes of the view in m_view, then
 * repaints the plot from it. A handler that moves or scales the view ends in UpdateAll, which sets
 * the thumbs from the view and asks for a repaint; OnPaint then draws everything through Render
 * into a bitmap and copies that to the screen. OnScroll goes the other way, from thumb to view, so
 * its arithmetic must stay the inverse of UpdateScrollbars. Measured points and span changes go to
 * the parent window as events.
 */
#include "plot/mpWindow.h"

#include <cstring>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/intl.h>

#include "plot/mpAnalysisLayers.h"

wxIMPLEMENT_ABSTRACT_CLASS(mpWindow, wxScrolledWindow);

namespace {
constexpr double kZoomFactor = 1.1;
// Scroll ranges are ints; keep extreme zoom well inside them.
constexpr double kScrollLimit = 1e6;

// Converts pixels to a scroll position: 12.9 gives 12, -3 gives 0 and 2.5e9 gives 1000000. NaN and
// infinity become 0 first, since casting them to int is undefined.
int ScrollUnits(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, 0.0, kScrollLimit));
}
} // namespace

// GTK 3 draws scroll bars over the content by default, and the horizontal one then covers the
// serial-number footer at the bottom of the plot. Classic bars take their own room instead.
// Looked up at run time: the GTK headers are not needed to build the program.
void mpWindow::KeepScrollBarsBesideThePlot() {
#if defined(__WXGTK3__)
    using SetOverlay = void (*)(void*, int);
    using TypeName = const char* (*)(void*);
    // Each symbol is looked up once, among the libraries already loaded; a null result simply
    // leaves the scroll bars as they are.
    static const auto setOverlay = reinterpret_cast<SetOverlay>(
        dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    static const auto typeName =
        reinterpret_cast<TypeName>(dlsym(RTLD_DEFAULT, "g_type_name_from_instance"));
    void* widget = GetHandle();
    // The setter accepts only a GtkScrolledWindow, so the widget's type name is compared before
    // the untyped pointer is handed over.
    if (setOverlay && typeName && widget && std::strcmp(typeName(widget), "GtkScrolledWindow") == 0)
        setOverlay(widget, 0);
#endif
}

mpWindow::mpWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                   long style)
    : wxScrolledWindow(parent, id, pos, size, style) {
    m_popmenu.Append(mpID_CENTER, _("Center"), _("Center plot view to this position"));
    m_popmenu.Append(mpID_FIT, _("Fit"), _("Set plot view to show all items"));
    m_popmenu.Append(mpID_ZOOM_IN, _("Zoom in"), _("Zoom in plot view."));
    m_popmenu.Append(mpID_ZOOM_OUT, _("Zoom out"), _("Zoom out plot view."));
    // Leaves the background to OnPaint, so nothing is erased to a blank window between two frames.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    SetMinSize(wxSize(64, 64));
    // One scroll unit is one pixel, which lets UpdateScrollbars and OnScroll work in pixels
    // without converting.
    SetScrollRate(1, 1);
    DisableKeyboardScrolling(); // the thumbs follow the view, not the other way round
    KeepScrollBarsBesideThePlot();

    Bind(wxEVT_PAINT, &mpWindow::OnPaint, this);
    Bind(wxEVT_SIZE, &mpWindow::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &mpWindow::OnMouseLeftDown, this);
    Bind(wxEVT_LEFT_UP, &mpWindow::OnMouseLeftRelease, this);
    Bind(wxEVT_MOTION, &mpWindow::OnMouseMove, this);
    Bind(wxEVT_RIGHT_DOWN, &mpWindow::OnMouseRightDown, this);
    Bind(wxEVT_RIGHT_UP, &mpWindow::OnMouseRightRelease, this);
    Bind(wxEVT_MIDDLE_UP, &mpWindow::OnMouseRightRelease, this);
    Bind(wxEVT_MOUSEWHEEL, &mpWindow::OnMouseWheel, this);
    Bind(wxEVT_KEY_DOWN, &mpWindow::OnKeyDown, this);
    for (const wxEventTypeTag<wxScrollWinEvent>& type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
          wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
          wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &mpWindow::OnScroll, this);
    Bind(wxEVT_MENU, &mpWindow::OnCenter, this, mpID_CENTER);
    Bind(wxEVT_MENU, &mpWindow::OnFit, this, mpID_FIT);
    Bind(wxEVT_MENU, &mpWindow::OnZoomIn, this, mpID_ZOOM_IN);
    Bind(wxEVT_MENU, &mpWindow::OnZoomOut, this, mpID_ZOOM_OUT);
}

mpWindow::~mpWindow() = default;

// A layer the canvas refuses changes nothing here, so there is no update or repaint for it.
bool mpWindow::AddLayer(mpLayer* layer) {
    if (!mpCanvas::AddLayer(layer)) return false;
    UpdateAll();
    return true;
}

void mpWindow::RemoveLayerAt(int key) {
    mpCanvas::RemoveLayerAt(key);
    UpdateAll();
}

// Derives both thumbs from the view. With m_minX 0, m_maxX 100, scaleX 10, posX 50 and a width of
// 400, the range is 1000 and the thumb 500 - 200 = 300. Vertically the distance is taken from
// m_maxY, because plot values grow upwards and thumb positions downwards.
void mpWindow::UpdateScrollbars() {
    const wxSize size = GetClientSize();
    // The view's centre is the whole pixel the paint puts the device origin on.
    const int midX = size.GetWidth() / 2, midY = size.GetHeight() / 2;
    const int virtW = ScrollUnits((m_maxX - m_minX) * m_view.scaleX);
    const int virtH = ScrollUnits((m_maxY - m_minY) * m_view.scaleY);
    const int thumbX = ScrollUnits((m_view.posX - m_minX) * m_view.scaleX - midX);
    const int thumbY = ScrollUnits((m_maxY - m_view.posY) * m_view.scaleY - midY);
    // Setting the thumbs moves no view: the guard keeps ScrollWindow from reading them back.
    m_settingScroll = true;
    // The range comes before the position, as Scroll limits the thumb to the range in force.
    SetVirtualSize(virtW, virtH);
    Scroll(thumbX, thumbY);
    m_settingScroll = false;
}

void mpWindow::ScrollWindow(int, int, const wxRect*) {
    // Every pixel is repainted from the view anyway; nothing to move.
    if (!m_settingScroll) Refresh(false);
}

// Works out the new thumb for one direction, then solves the UpdateScrollbars formula for the
// view's centre. With a width of 400, scaleX 10 and m_minX 0, thumb 300 gives (200 + 300) / 10 =
// 50.
void mpWindow::OnScroll(wxScrollWinEvent& event) {
    const int orient = event.GetOrientation();
    const wxSize size = GetClientSize();
    const int page = orient == wxHORIZONTAL ? size.GetWidth() : size.GetHeight();
    const int range = GetScrollRange(orient);
    // Line and page steps start from the current position; a dragged thumb brings its own in the
    // event.
    int thumb = GetScrollPos(orient);
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLLWIN_THUMBTRACK || type == wxEVT_SCROLLWIN_THUMBRELEASE)
        thumb = event.GetPosition();
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        thumb -= 10;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        thumb += 10;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        thumb -= page;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        thumb += page;
    else if (type == wxEVT_SCROLLWIN_TOP)
        thumb = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        thumb = range;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow: a
    // range of 300 with a page of 400 gives 0, not -100.
    thumb = std::clamp(thumb, 0, std::max(range - page, 0));
    const int mid = page / 2; // the whole pixel at the device origin
    if (orient == wxHORIZONTAL) {
        if (m_view.scaleX != 0) m_view.posX = (mid + thumb) / m_view.scaleX + m_minX;
    } else {
        if (m_view.scaleY != 0) m_view.posY = m_maxY - (mid + thumb) / m_view.scaleY;
    }
    UpdateAll();
}

// The thumbs are set only when UpdateBBox returns true, but the repaint is requested either way.
// It skips erasing because Render fills the whole background.
void mpWindow::UpdateAll() {
    if (UpdateBBox()) UpdateScrollbars();
    Refresh(false);
}

void mpWindow::Fit() {
    const wxSize size = GetClientSize();
    if (FitTo(size.GetWidth(), size.GetHeight())) UpdateAll();
}

// posX and posY are left alone, so the value at the centre of the window stays there while the
// rest spreads or shrinks around it.
void mpWindow::Zoom(double factor) {
    m_view.scaleX *= factor;
    m_view.scaleY *= factor;
    UpdateAll();
}

void mpWindow::ZoomIn() {
    Zoom(kZoomFactor);
}

void mpWindow::ZoomOut() {
    // The reciprocal makes one step out undo one step in, apart from rounding.
    Zoom(1 / kZoomFactor);
}

void mpWindow::SetMeasurePrimary(bool on) {
    m_measurePrimary = on;
    SetCursor(on ? *wxCROSS_CURSOR : *wxSTANDARD_CURSOR);
}

void mpWindow::SetMeasureSecondary(bool on) {
    m_measureSecondary = on;
    SetCursor(on ? *wxCROSS_CURSOR : *wxSTANDARD_CURSOR);
}

// Draws for the size passed in, not the client size, so the same code can serve other surfaces.
// The background is filled from the top left corner before the origin moves to the centre for the
// layers.
void mpWindow::Render(wxDC& dc, wxSize size) {
    SetDrawSize(size.GetWidth(), size.GetHeight());
    dc.SetDeviceOrigin(0, 0);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, m_scrX, m_scrY);
    dc.SetDeviceOrigin(m_scrX / 2, m_scrY / 2);
    PlotLayers(dc);
    // OnPaint copies from this same DC starting at (0, 0); with the origin still at the centre it
    // would copy the wrong area.
    dc.SetDeviceOrigin(0, 0);
}

// ProcessEvent runs the parent's handlers at once, so they have finished when this returns.
void mpWindow::ReportMeasure(wxCommandEvent& event) {
    event.SetEventObject(this);
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->ProcessEvent(event);
}

void mpWindow::OnPaint(wxPaintEvent&) {
    // Created before the early return, because a paint handler must always construct a wxPaintDC,
    // even when it draws nothing.
    wxPaintDC paintDC(this);
    const wxSize size = GetClientSize();
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0) return;
    // The buffer is kept between paints and made anew only when the client size changes.
    if (!m_buffer.IsOk() || m_buffer.GetSize() != size) m_buffer.Create(size);
    wxMemoryDC dc(m_buffer);
    Render(dc, size);
    paintDC.Blit(0, 0, size.GetWidth(), size.GetHeight(), &dc, 0, 0);
}

wxBitmap mpWindow::CaptureBitmap() {
    const wxSize size = GetClientSize();
    // Drawn afresh rather than read back from the screen (which GTK cannot do reliably); a
    // pending repaint would produce these same pixels.
    wxBitmap bmp(std::max(size.GetWidth(), 1), std::max(size.GetHeight(), 1));
    wxMemoryDC dc(bmp);
    Render(dc, size);
    // Releases the bitmap from the DC before it is handed to the caller.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

void mpWindow::OnSize(wxSizeEvent& event) {
    UpdateAll();
    event.Skip();
}

// The inverse of the drawing: with a width of 400, scaleX 10 and posX 50, column 300 gives (300 -
// 200) / 10 + 50 = 60. A zero scale yields the centre value instead of dividing by it.
double mpWindow::XValueAt(int clientX) const {
    const int halfW = GetClientSize().GetWidth() / 2;
    return m_view.scaleX != 0 ? (clientX - halfW) / m_view.scaleX + m_view.posX : m_view.posX;
}

// The event carries no span values, only this window as its object, so a listener has to fetch the
// span itself.
void mpWindow::SpanChanged() {
    Refresh(false);
    wxCommandEvent event(mpEVT_SPAN, GetId());
    event.SetEventObject(this);
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->ProcessEvent(event);
}

void mpWindow::OnKeyDown(wxKeyEvent& event) {
    // Escape is consumed only while a span has been started; otherwise it is skipped on to other
    // handlers.
    if (event.GetKeyCode() == WXK_ESCAPE && m_spanLayer && m_spanLayer->Cursors().HasStart()) {
        m_spanLayer->Cursors().Clear();
        m_spanDragging = false;
        SpanChanged();
        return;
    }
    event.Skip();
}

void mpWindow::OnMouseLeftDown(wxMouseEvent& event) {
    // With shift the click is the span's; the measuring cursor and the legend stay put.
    if (event.ShiftDown() && m_spanLayer) {
        m_spanLayer->Cursors().Click(XValueAt(event.GetX()));
        // Until the button is released, left drags go to the span instead of the legend.
        m_spanDragging = true;
        SetFocus(); // for Escape
        SpanChanged();
        event.Skip();
        return;
    }
    MoveCursor(event.GetX(), event.GetY());
    event.Skip();
}

// The position is stored even when no measuring is on, because OnMouseMove computes the legend's
// drag distance from it.
void mpWindow::MoveCursor(int clientX, int clientY) {
    m_mouseX = clientX;
    m_mouseY = clientY;
    m_cursorValue = XValueAt(clientX);
    if (!m_measurePrimary && !m_measureSecondary) return;
    Measure();
    UpdateAll();
}

void mpWindow::OnMouseLeftRelease(wxMouseEvent& event) {
    m_spanDragging = false;
    event.Skip();
}

void mpWindow::OnMouseMove(wxMouseEvent& event) {
    if (event.LeftIsDown() && m_spanDragging && m_spanLayer) {
        m_spanLayer->Cursors().DragTo(XValueAt(event.GetX()));
        SpanChanged();
    } else if (event.LeftIsDown()) {
        // The distance must be read before MoveCursor overwrites the stored position: from 100 to
        // 107 the legend moves by 7.
        const int dx = event.GetX() - m_mouseX;
        const int dy = event.GetY() - m_mouseY;
        m_legendOffsetX += dx;
        m_legendOffsetY += dy;
        MoveCursor(event.GetX(), event.GetY());
        // MoveCursor returns without an update when no measuring is on, and the legend still has
        // to be redrawn.
        UpdateAll();
    } else if (event.RightIsDown()) {
        m_mouseMovedAfterRightClick = true;
        const int dx = event.GetX() - m_rightClick.x;
        const int dy = event.GetY() - m_rightClick.y;
        // Taking the new position as the start makes each event pan only by the movement since the
        // last one.
        m_rightClick = event.GetPosition();
        // The content follows the pointer: 20 pixels to the right at scaleX 10 lowers posX by 2.
        // The vertical signs are opposite because pixel rows grow downwards, and the second scale
        // divides by its own factor to move the same pixel distance.
        if (m_view.scaleX != 0) m_view.posX -= dx / m_view.scaleX;
        if (m_view.scaleY != 0) m_view.posY += dy / m_view.scaleY;
        if (m_view.scaleY2 != 0) m_view.posY2 += dy / m_view.scaleY2;
        UpdateAll();
    }
    event.Skip();
}

void mpWindow::OnMouseRightDown(wxMouseEvent& event) {
    m_rightClick = event.GetPosition();
    m_mouseMovedAfterRightClick = false;
    static const wxCursor sizing(wxCURSOR_SIZING);
    SetCursor(sizing);
}

void mpWindow::OnMouseRightRelease(wxMouseEvent& event) {
    SetCursor(*wxSTANDARD_CURSOR);
    if (m_mouseMovedAfterRightClick) return;
    // Stored before the menu opens, since a chosen command may run before PopupMenu returns and
    // OnCenter and OnZoomIn read this point.
    m_clickedX = event.GetX();
    m_clickedY = event.GetY();
    ShowPopupMenu(event.GetPosition());
}

void mpWindow::ShowPopupMenu(const wxPoint& at) {
    PopupMenu(&m_popmenu, at);
}

// Control zooms one step by the sign of the rotation alone. Otherwise the rotation counts as
// pixels, sideways with shift: 120 at scaleY 4 raises posY by 30.
void mpWindow::OnMouseWheel(wxMouseEvent& event) {
    const int rotation = event.GetWheelRotation();
    // About the centre, as the zoom buttons: the cursor keeps its time, the view its middle.
    if (event.ControlDown()) {
        if (rotation > 0)
            ZoomIn();
        else
            ZoomOut();
        return;
    }
    if (event.ShiftDown()) {
        if (m_view.scaleX != 0) m_view.posX -= rotation / m_view.scaleX;
    } else {
        if (m_view.scaleY != 0) m_view.posY += rotation / m_view.scaleY;
    }
    UpdateAll();
}

// Moves the view without updating the window, so callers must follow with UpdateAll or a zoom.
// With a width of 400 and scaleX 10, a click at 300 raises posX by 10.
void mpWindow::CenterAt(int clickX, int clickY) {
    const wxSize size = GetClientSize();
    // From the device origin, a whole pixel.
    const int dx = clickX - size.GetWidth() / 2, dy = size.GetHeight() / 2 - clickY;
    if (m_view.scaleX != 0) m_view.posX += dx / m_view.scaleX;
    if (m_view.scaleY != 0) m_view.posY += dy / m_view.scaleY;
}

void mpWindow::OnCenter(wxCommandEvent&) {
    CenterAt(m_clickedX, m_clickedY);
    UpdateAll();
}

void mpWindow::OnFit(wxCommandEvent&) {
    Fit();
}

// Centres on the clicked point first, so that the zoom, which keeps the centre, closes in on it.
void mpWindow::OnZoomIn(wxCommandEvent&) {
    CenterAt(m_clickedX, m_clickedY);
    ZoomIn();
}

void mpWindow::OnZoomOut(wxCommandEvent&) {
    ZoomOut();
}
