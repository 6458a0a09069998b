/*
 * Implements a button control that paints itself. Mouse events keep m_leftDown and m_mouseInside
 * up to date and request repaints; Render asks CurrentBitmap for the picture, which passes those
 * flags to ChooseButtonPicture, and places picture and label with the ButtonLayout functions. A
 * press captures the mouse so that the release arrives even from outside the window, and the
 * button event is sent only when the release falls inside. After the default constructor, Create
 * must run before the button is used.
 */
#include "widgets/wxVornButton.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include "widgets/ButtonLayout.h"

namespace {
const wxColour kFaceColour(236, 233, 216);
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(wxVornButton, wxControl);

wxBEGIN_EVENT_TABLE(wxVornButton, wxControl)
    EVT_PAINT(wxVornButton::OnPaint)
    EVT_LEFT_DOWN(wxVornButton::OnLeftDown)
    EVT_LEFT_DCLICK(wxVornButton::OnLeftDown)
    EVT_LEFT_UP(wxVornButton::OnLeftUp)
    EVT_MOTION(wxVornButton::OnMotion)
    EVT_ENTER_WINDOW(wxVornButton::OnEnter)
    EVT_LEAVE_WINDOW(wxVornButton::OnLeave)
    EVT_MOUSE_CAPTURE_LOST(wxVornButton::OnCaptureLost)
    EVT_SET_FOCUS(wxVornButton::OnFocus)
    EVT_KILL_FOCUS(wxVornButton::OnFocus)
    EVT_KEY_DOWN(wxVornButton::OnKeyDown)
    EVT_SYS_COLOUR_CHANGED(wxVornButton::OnSysColourChanged)
wxEND_EVENT_TABLE()

wxVornButton::wxVornButton() = default;

wxVornButton::wxVornButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                           const wxString& label, const wxPoint& pos, const wxSize& size,
                           long style, const wxValidator& validator, const wxString& name) {
    Create(parent, id, bitmap, label, pos, size, style, validator, name);
}

bool wxVornButton::Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                          const wxString& label, const wxPoint& pos, const wxSize& size, long style,
                          const wxValidator& validator, const wxString& name) {
    m_normal = bitmap;
    // Margins only enlarge the best size; Render places the picture without them.
    if (style & wxBU_AUTODRAW) m_margins = wxSize(4, 4);
    // Remembers the caller's border choice before the next step strips it, since DoGetBestSize
    // depends on it.
    m_noBorder = (style & wxBORDER_MASK) == wxBORDER_NONE;
    // Painted entirely by Render, so the toolkit must not draw a frame of its own.
    const long windowStyle = (style & ~wxBORDER_MASK) | wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE;
    // Set before creation, so the first paint already runs without a separate background erase.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, windowStyle, validator, name)) return false;
    wxControl::SetLabel(label);
    SetBackgroundColour(kFaceColour);
    // Must follow the storing of picture, margins and border choice: default dimensions are filled
    // in from DoGetBestSize, which reads all three.
    SetInitialSize(size);
    return true;
}

void wxVornButton::SetBitmapLabel(const wxBitmap& bitmap) {
    m_normal = bitmap;
    // The best size is derived from the normal picture, so the cached one is dropped here; the
    // setters for the other pictures need only a repaint.
    InvalidateBestSize();
    Refresh();
}

void wxVornButton::SetBitmapPressed(const wxBitmap& bitmap) {
    m_pressed = bitmap;
    Refresh();
}

void wxVornButton::SetBitmapHover(const wxBitmap& bitmap) {
    m_hover = bitmap;
    Refresh();
}

void wxVornButton::SetBitmapFocus(const wxBitmap& bitmap) {
    m_focus = bitmap;
    Refresh();
}

void wxVornButton::SetBitmapDisabled(const wxBitmap& bitmap) {
    m_disabled = bitmap;
    Refresh();
}

void wxVornButton::SetBitmapMargins(wxCoord x, wxCoord y) {
    m_margins = wxSize(x, y);
    InvalidateBestSize();
}

void wxVornButton::SetLatched(bool on) {
    // Also protects the saved pictures: latching twice would store the pressed picture as the
    // unlatched one, and unlatching could no longer restore the normal look.
    if (on == m_latched) return;
    if (on) {
        m_unlatchedNormal = m_normal;
        m_unlatchedHover = m_hover;
        m_normal = m_pressed;
        m_hover = m_pressed;
    } else {
        m_normal = m_unlatchedNormal;
        m_hover = m_unlatchedHover;
    }
    m_latched = on;
    Refresh();
}

// Returns a reference to a member, so a caller that keeps it sees later changes made by the
// setters.
const wxBitmap& wxVornButton::CurrentBitmap() const {
    ButtonState state;
    state.enabled = IsEnabled();
    state.mouseInside = m_mouseInside;
    // Dragging out with the button held shows the button released, and dragging back in shows it
    // pressed again, without ending the press.
    state.pressed = m_leftDown && m_mouseInside;
    state.focused = HasFocus();
    ButtonPictureSet pictures;
    pictures.selected = m_pressed.IsOk();
    pictures.hover = m_hover.IsOk();
    pictures.focus = m_focus.IsOk();
    pictures.disabled = m_disabled.IsOk();
    switch (ChooseButtonPicture(state, pictures)) {
    case PictureSlot::Selected:
        return m_pressed;
    case PictureSlot::Hover:
        return m_hover;
    case PictureSlot::Focus:
        return m_focus;
    case PictureSlot::Disabled:
        return m_disabled;
    case PictureSlot::Normal:
        break;
    }
    return m_normal;
}

void wxVornButton::Render(wxDC& dc, wxSize size) {
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();

    const wxBitmap& bitmap = CurrentBitmap();
    if (bitmap.IsOk()) {
        const wxPoint at = ButtonPicturePosition(size, bitmap.GetSize(), GetWindowStyleFlag());
        // The last argument makes drawing honour the bitmap's mask, so masked pixels let the
        // background through.
        dc.DrawBitmap(bitmap, at, true);
    }

    const wxString label = GetLabel();
    if (label.empty()) return;
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxPoint at = ButtonLabelPosition(size, dc.GetTextExtent(label));
    dc.DrawText(label, at);
}

void wxVornButton::SetLabel(const wxString& label) {
    wxControl::SetLabel(label);
    Refresh();
}

bool wxVornButton::SetBackgroundColour(const wxColour& colour) {
    if (!wxControl::SetBackgroundColour(colour)) return false;
    Refresh();
    return true;
}

bool wxVornButton::Enable(bool enable) {
    // False means the enabled state did not change, so a press in progress is left alone.
    if (!wxControl::Enable(enable)) return false;
    // Pointer events do not reach a disabled window: the old inside/pressed flags are stale.
    m_leftDown = false;
    // The button can be disabled while it is held down; without this it would keep the mouse
    // captured.
    if (HasCapture()) ReleaseMouse();
    // The pointer may already rest on the button when it is enabled, with no enter event to report
    // it, so the position is queried.
    m_mouseInside = enable && MouseInside();
    Refresh();
    return true;
}

wxSize wxVornButton::DoGetBestSize() const {
    wxSize best = m_normal.IsOk() ? m_normal.GetSize() : wxSize(0, 0);
    // Raises each dimension separately: a 20 x 5 picture becomes 20 x 8, and margins of 4 on every
    // side make that 28 x 16 unless the caller chose no border.
    best.IncTo(wxSize(8, 8));
    if (!m_noBorder) best += 2 * m_margins;
    return best;
}

bool wxVornButton::MouseInside() const {
    return GetClientRect().Contains(ScreenToClient(wxGetMousePosition()));
}

void wxVornButton::Click() {
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    HandleWindowEvent(event);
}

void wxVornButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Render(dc, GetClientSize());
}

// Also handles double clicks, because the second press of a quick pair arrives as a double-click
// event; otherwise that press would be lost.
void wxVornButton::OnLeftDown(wxMouseEvent& event) {
    if (!IsEnabled()) return;
    if (AcceptsFocusFromKeyboard()) SetFocus();
    m_leftDown = true;
    m_mouseInside = GetClientRect().Contains(event.GetPosition());
    // Capturing again while already holding the mouse is an error in wxWidgets, hence the check.
    if (!HasCapture()) CaptureMouse();
    Refresh();
}

void wxVornButton::OnLeftUp(wxMouseEvent& event) {
    // A release whose press began elsewhere is not a click on this button.
    if (!m_leftDown) return;
    m_leftDown = false;
    if (HasCapture()) ReleaseMouse();
    m_mouseInside = GetClientRect().Contains(event.GetPosition());
    Refresh();
    // Comes last because handlers run inside Click and may change the button; flags, capture and
    // repaint request are settled by then.
    if (m_mouseInside && IsEnabled()) Click();
}

void wxVornButton::OnMotion(wxMouseEvent& event) {
    // While the mouse is captured enter and leave events are not reliable.
    const bool inside = GetClientRect().Contains(event.GetPosition());
    // Motion events arrive in quick succession, so a repaint is requested only when the pointer
    // crosses the edge.
    if (inside != m_mouseInside) {
        m_mouseInside = inside;
        Refresh();
    }
    event.Skip();
}

void wxVornButton::OnEnter(wxMouseEvent& event) {
    m_mouseInside = true;
    // Crossing the edge can change the face only through a hover picture or a held press;
    // otherwise the repaint is saved.
    if (IsEnabled() && (m_hover.IsOk() || m_leftDown)) Refresh();
    event.Skip();
}

void wxVornButton::OnLeave(wxMouseEvent& event) {
    m_mouseInside = false;
    if (IsEnabled() && (m_hover.IsOk() || m_leftDown)) Refresh();
    event.Skip();
}

void wxVornButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The capture is already gone, so there is nothing to release, and the button-up may never
    // arrive. Clearing the flag ends the press without a click.
    m_leftDown = false;
    Refresh();
}

void wxVornButton::OnFocus(wxFocusEvent& event) {
    // Focus affects the face only through the focus picture.
    if (m_focus.IsOk()) Refresh();
    event.Skip();
}

void wxVornButton::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // A key clicks at once without passing through the pressed state. Other keys are skipped so
    // that default handling can go on.
    if (IsEnabled() && (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER))
        Click();
    else
        event.Skip();
}

void wxVornButton::OnSysColourChanged(wxSysColourChangedEvent& event) {
    Refresh();
    event.Skip();
}
