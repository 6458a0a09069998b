#pragma once

// A virtual report list whose cells come from a function: many thousand rows show and sort
// without delay, the rows' data staying with the owner.

#include <functional>
#include <utility>

#include <wx/listctrl.h>

class TextListView : public wxListView {
  public:
    using TextOf = std::function<wxString(long row, long column)>;
    TextListView(wxWindow* parent, const wxSize& size, TextOf textOf)
        : wxListView(parent, wxID_ANY, wxDefaultPosition, size,
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
          m_textOf(std::move(textOf)) {}

  protected:
    wxString OnGetItemText(long item, long column) const override { return m_textOf(item, column); }

  private:
    TextOf m_textOf;
};
