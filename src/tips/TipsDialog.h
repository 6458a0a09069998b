#pragma once

#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dialog.h>

class wxCheckBox;

// The tips dialog's check box changed, matched for any id: id 1 = ticked, 0 = not ticked.
wxDECLARE_EVENT(EVT_SHOW_TIPS_CHANGED, wxCommandEvent);

// One startup tip. Copies share the picture.
class Tip {
  public:
    Tip(const wxString& text, const wxBitmap& picture);
    virtual ~Tip() = default;

    const wxString& Text() const { return m_text; }
    const wxBitmap& Picture() const { return *m_picture; }

  private:
    wxString m_text;
    std::shared_ptr<const wxBitmap> m_picture;
};

// "Help Tips": a modeless dialog showing one tip at a time. Its check box reports to the
// parent with EVT_SHOW_TIPS_CHANGED (id 1 = ticked).
class TipsDialog : public wxDialog {
  public:
    static constexpr int kNextTipId = 0;
    static constexpr int kCheckBoxId = 1;

    // firstTip < 0 picks one at random.
    TipsDialog(wxWindow* parent, bool showAtStartup, int firstTip = -1);

    int CurrentTip() const { return m_current; }
    const std::vector<Tip>& Tips() const { return m_tips; }
    wxCheckBox* CheckBox() const { return m_check; }

    // The picture at (10, 10) and the wrapped text from (100, 15), 20 px per line.
    void DrawTip(wxDC& dc) const;

  private:
    void OnPaint(wxPaintEvent& event);
    void OnNextTip(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);

    wxWindow* m_owner;
    std::vector<Tip> m_tips;
    int m_current = 0;
    wxCheckBox* m_check = nullptr;

    wxDECLARE_EVENT_TABLE();
};
