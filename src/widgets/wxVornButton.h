#pragma once

#include <wx/anybutton.h>
#include <wx/bitmap.h>
#include <wx/control.h>

// The program's picture button: a picture chosen by state with a text label drawn along the
// bottom edge. GTK buttons cannot be owner-drawn, so this is a control that paints itself and
// behaves like a bitmap button (wxEVT_BUTTON on a click released inside, tooltips, Enable).
class wxVornButton : public wxControl {
  public:
    wxVornButton();
    wxVornButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxString& label,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = 0, const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = "button");
    bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "button");

    void SetBitmapLabel(const wxBitmap& bitmap);
    void SetBitmapPressed(const wxBitmap& bitmap);
    void SetBitmapHover(const wxBitmap& bitmap);
    void SetBitmapFocus(const wxBitmap& bitmap);
    void SetBitmapDisabled(const wxBitmap& bitmap);
    const wxBitmap& GetBitmapLabel() const { return m_normal; }
    const wxBitmap& GetBitmapPressed() const { return m_pressed; }
    const wxBitmap& GetBitmapHover() const { return m_hover; }
    const wxBitmap& GetBitmapFocus() const { return m_focus; }
    const wxBitmap& GetBitmapDisabled() const { return m_disabled; }
    void SetBitmapMargins(wxCoord x, wxCoord y);
    void SetBitmapMargins(const wxSize& margins) { SetBitmapMargins(margins.x, margins.y); }
    wxSize GetBitmapMargins() const { return m_margins; }

    // A toggle that is "on" shows its pressed picture in the normal and hover slots; turning it
    // off brings back the pictures it had before.
    void SetLatched(bool on);
    bool IsLatched() const { return m_latched; }

    // The whole face: background, the picture for the current state, the label.
    void Render(wxDC& dc, wxSize size);
    // The picture Render would draw now.
    const wxBitmap& CurrentBitmap() const;

    void SetLabel(const wxString& label) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool Enable(bool enable = true) override;
    bool AcceptsFocus() const override { return IsEnabled(); }

  protected:
    wxSize DoGetBestSize() const override;

  private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);
    void Click();
    bool MouseInside() const;

    wxBitmap m_normal, m_pressed, m_hover, m_focus, m_disabled;
    wxBitmap m_unlatchedNormal, m_unlatchedHover;
    wxSize m_margins{0, 0};
    bool m_latched = false;
    bool m_noBorder = false;    // the caller's style; the window itself never has a border
    bool m_leftDown = false;    // left button went down on us and has not come up
    bool m_mouseInside = false; // between enter and leave

    wxDECLARE_DYNAMIC_CLASS(wxVornButton);
    wxDECLARE_EVENT_TABLE();
};
