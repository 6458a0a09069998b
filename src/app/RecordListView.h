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

  protected:
    wxString OnGetItemText(long item, long column) const override;

  private:
    const std::vector<Storage>& m_records;
};
