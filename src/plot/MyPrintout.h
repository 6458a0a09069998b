#pragma once

#include <wx/prntbase.h>

class mpWindow;

// One A4 page: the plot across the usable width with its screen proportions, centred, under the
// header line. Drawn through the same layer code as the screen. Nothing goes where printers
// cannot print: inside the printer's margins and at least kMinMarginMM from the paper's edges.
class MyPrintout : public wxPrintout {
  public:
    static constexpr const char* kHeader = "Vantrel Ltd. Quorvel, DLS2";
    static constexpr double kMinMarginMM = 10;

    MyPrintout(const wxString& title, mpWindow* plotWindow);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;

  private:
    // In the context's pixels, pw x ph being its size.
    wxRect UsableArea(int pw, int ph) const;

    mpWindow* m_plotWindow;
};
