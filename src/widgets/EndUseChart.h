#pragma once

// The volume of each end use as horizontal bars: the category on the left, its bar in the
// category's colour scaled to the largest volume, the volume and share written after it.
// Categories without events are left out.

#include <wx/colour.h>
#include <wx/window.h>

#include "analysis/EndUseSummary.h"

class wxDC;

// Each category's own colour, the same in the window and the report.
wxColour EndUseColour(EndUse use);

// Draws the bars into area of dc in dc's current font; "No events" when there are none.
void DrawEndUseBars(wxDC& dc, const wxRect& area, const EndUseSummary& summary);

class EndUseChart : public wxWindow {
  public:
    EndUseChart(wxWindow* parent, wxWindowID id = wxID_ANY, const wxSize& size = wxSize(360, 200));

    void SetSummary(const EndUseSummary& summary);
    const EndUseSummary& Summary() const { return m_summary; }

    // White background and the bars; the paint handler and tests draw through this.
    void Render(wxDC& dc, wxSize size) const;

  private:
    void OnPaint(wxPaintEvent& event);

    EndUseSummary m_summary;
};
