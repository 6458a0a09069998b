/*
 * Shows the records of the owner's vector as rows and looks each text up when wxWidgets asks for
 * it through OnGetItemText. The vector is held by reference, so it must outlive the list. Reload
 * has to run after the vector changes, since it passes the new row count to the control. Right
 * clicks are caught on the inner rows' window and sent on as the list's own right-click event.
 */
#include "app/RecordListView.h"

#include "app/Config.h"
#include "app/WxText.h"
#include "data/RecordListText.h"

RecordListView::RecordListView(wxWindow* parent, wxWindowID id, const std::vector<Storage>& records,
                               const wxSize& size)
    : wxListView(parent, id, wxDefaultPosition, size, wxLC_REPORT | wxLC_VIRTUAL,
                 wxDefaultValidator, "listCtrl"),
      m_records(records) {
    if (wxWindow* rows = RowsWindow())
        rows->Bind(wxEVT_RIGHT_DOWN, &RecordListView::OnRightDown, this);
}

wxWindow* RecordListView::RowsWindow() const {
    // The list is a header above the rows' window, which takes the rest of its height.
    wxWindow* rows = nullptr;
    // Equal heights go to the later child; without children the result is null and the constructor
    // binds nothing.
    for (wxWindow* child : GetChildren())
        if (!rows || child->GetSize().y >= rows->GetSize().y) rows = child;
    return rows;
}

void RecordListView::OnRightDown(wxMouseEvent& event) {
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    // No row under the pointer: wxWidgets handles the click as usual.
    if (row < 0) {
        event.Skip();
        return;
    }
    wxListEvent report(wxEVT_LIST_ITEM_RIGHT_CLICK, GetId());
    report.SetEventObject(this);
    report.SetIndex(row);
    report.SetPoint(event.GetPosition());
    GetEventHandler()->ProcessEvent(report);
}

void RecordListView::Reload() {
    // Records opened or downloaded may be in the other unit than those they replace.
    if (GetColumnCount() > 4) {
        const wxString title = VolumeColumnTitle(m_records, g_flowUnitsMetric);
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        GetColumn(4, column);
        if (column.GetText() != title) {
            column.SetText(title);
            SetColumn(4, column);
        }
    }
    SetItemCount(static_cast<long>(m_records.size()));
    Refresh();
}

wxString RecordListView::OnGetItemText(long item, long column) const {
    // The vector may shrink before Reload gives the new count; a row past its end gets an empty
    // text.
    if (item < 0 || item >= static_cast<long>(m_records.size())) return {};
    const RecordRowTexts row = RecordRow(m_records[static_cast<size_t>(item)]);
    switch (column) {
    case 0:
        return ToWx(row.title);
    case 1:
        return ToWx(row.date);
    case 2:
        return ToWx(row.time);
    case 3:
        return row.duration;
    case 4:
        return row.volume;
    default:
        return {};
    }
}
