#pragma once

#include <vector>

#include <wx/listctrl.h>

#include "data/Storage.h"

// The record list as a virtual list: it asks for the texts of the rows it draws, so a workspace
// of a hundred thousand records costs no more to show than one of ten.
class RecordListView : public wxListView {
  public:
    RecordListView(wxWindow* parent, wxWindowID id, const std::vector<Storage>& records,
                   const wxSize& size);

    // The list follows the records: their number now, the rows' texts when drawn.
    void Reload();
    // The window of the rows, below the header: it gets the rows' mouse clicks.
    wxWindow* RowsWindow() const;

  protected:
    // A right click on a row reports the row without selecting it (selecting would plot it,
    // and the context menu acts on the record that is plotted now).
    void OnRightDown(wxMouseEvent& event);
    wxString OnGetItemText(long item, long column) const override;

  private:
    const std::vector<Storage>& m_records;
};
