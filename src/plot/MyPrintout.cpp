#include "plot/MyPrintout.h"

#include <wx/dc.h>

#include "plot/mpWindow.h"

MyPrintout::MyPrintout(const wxString& title, mpWindow* plotWindow)
    : wxPrintout(title), m_plotWindow(plotWindow) {}

bool MyPrintout::OnPrintPage(int) {
    wxDC* dc = GetDC();
    if (!dc) return false;
    int pw = 0, ph = 0;
    dc->GetSize(&pw, &ph);
    // A context that does not know its size (a cairo page) is as large as the page.
    const bool sized = pw > 0 && ph > 0;
    if (!sized) GetPageSizePixels(&pw, &ph);
    const int screenWidth = m_plotWindow->GetScrX();
    if (screenWidth > 0) {
        const float s = static_cast<float>(pw) / static_cast<float>(screenWidth);
        dc->SetUserScale(s, s);
        dc->SetDeviceOrigin(pw / 2, ph / 2);
        m_plotWindow->PlotLayers(*dc);
    }
    dc->SetDeviceOrigin(0, 0);
    if (sized) {
        MapScreenSizeToPage();
    } else {
        // The same mapping: one unit is one screen pixel at the screen's real size.
        int screenX = 0, screenY = 0, printerX = 0, printerY = 0;
        GetPPIScreen(&screenX, &screenY);
        GetPPIPrinter(&printerX, &printerY);
        if (screenX > 0 && screenY > 0)
            dc->SetUserScale(double(printerX) / screenX, double(printerY) / screenY);
    }
    dc->DrawText(kHeader, 10, 10);
    return true;
}

void MyPrintout::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) {
    *minPage = *maxPage = *selPageFrom = *selPageTo = 1;
}
