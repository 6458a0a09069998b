#pragma once

#include <wx/cmndata.h>
#include <wx/prntbase.h>

class mpWindow;
class wxPreviewFrame;
class wxPrintPreview;

// One portrait A4 page: the header line, and under it the plot in the window's proportions,
// as wide as the usable width allows unless the page's height is the tighter bound. Drawn by
// the window's own layers. Nothing goes where printers cannot print: inside the printer's
// margins and at least kMinMarginMM from the paper's edges.
class MyPrintout : public wxPrintout {
  public:
    static constexpr const char* kHeader = "Vantrel Ltd. Quorvel, DLS2";
    static constexpr double kMinMarginMM = 10;

    MyPrintout(const wxString& title, mpWindow* plotWindow);

    // A fresh A4 setting for every print or preview; everything else, portrait included, at the
    // toolkit's defaults.
    static wxPrintDialogData PageSettings();
    // The plot's preview in a frame of its own over parent; false when it cannot be made.
    static bool ShowPreview(wxWindow* parent, mpWindow* plot);
    // Prints the plot after the print dialog; false on a printer error (a cancel is no error).
    static bool Print(wxWindow* parent, mpWindow* plot);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;

  private:
    static void FitPreview(wxPreviewFrame& frame, wxPrintPreview& preview, wxWindow* parent);
    // In the context's pixels, pw x ph being its size.
    wxRect UsableArea(int pw, int ph) const;

    mpWindow* m_plotWindow;
};
