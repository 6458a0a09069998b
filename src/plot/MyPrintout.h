#pragma once

#include <wx/cmndata.h>
#include <wx/prntbase.h>

#include "plot/PlotMath.h"

class mpWindow;

// One A4 page: under the header line, the plot across the usable width and down to its foot,
// showing the times and values the window shows. Drawn by the window's own layers. Nothing goes
// where printers cannot print: inside the printer's margins and at least kMinMarginMM from the
// paper's edges.
class MyPrintout : public wxPrintout {
  public:
    static constexpr const char* kHeader = "Vantrel Ltd. Quorvel, DLS2";
    static constexpr double kMinMarginMM = 10;
    // Screen pixels above the plot for the header.
    static constexpr int kHeaderRoom = 30;
    // Pixels of a plot's height outside its curves' area (titles, time axis).
    static constexpr int kCurveMargins = 65;

    // A view of the same value ranges on a plot fromHeight pixels high stretched to toHeight.
    static plotmath::View StretchedView(plotmath::View view, int fromHeight, int toHeight);

    MyPrintout(const wxString& title, mpWindow* plotWindow);

    // A fresh A4 setting for every print or preview, turned the way the plot is (a plot wider
    // than high fills a landscape page); everything else at the toolkit's defaults.
    static wxPrintDialogData PageSettings(const mpWindow& plot);
    // The plot's preview in a frame of its own over parent; false when it cannot be made.
    static bool ShowPreview(wxWindow* parent, mpWindow* plot);
    // Prints the plot after the print dialog; false on a printer error (a cancel is no error).
    static bool Print(wxWindow* parent, mpWindow* plot);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;

  private:
    // In the context's pixels, pw x ph being its size.
    wxRect UsableArea(int pw, int ph) const;

    mpWindow* m_plotWindow;
};
