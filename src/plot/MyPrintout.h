#pragma once

#include <wx/prntbase.h>

class mpWindow;

// One A4 page: the plot at the full page width with its screen proportions, centred, under the
// header line. Drawn through the same layer code as the screen.
class MyPrintout : public wxPrintout {
  public:
    static constexpr const char* kHeader = "Vantrel Ltd. Quorvel, DLS2";

    MyPrintout(const wxString& title, mpWindow* plotWindow);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;

  private:
    mpWindow* m_plotWindow;
};
