#include "plot/MyPrintout.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>

#include "plot/mpWindow.h"

MyPrintout::MyPrintout(const wxString& title, mpWindow* plotWindow)
    : wxPrintout(title), m_plotWindow(plotWindow) {}

wxRect MyPrintout::UsableArea(int pw, int ph) const {
    int pageW = 0, pageH = 0, ppiX = 0, ppiY = 0;
    GetPageSizePixels(&pageW, &pageH);
    GetPPIPrinter(&ppiX, &ppiY);
    if (pageW <= 0 || pageH <= 0) return wxRect(0, 0, pw, ph);
    // The paper is given relative to the printable area's top left; no paper: no margins.
    wxRect paper = GetPaperRectPixels();
    if (paper.IsEmpty()) paper = wxRect(0, 0, pageW, pageH);
    const double mx = ppiX * kMinMarginMM / 25.4, my = ppiY * kMinMarginMM / 25.4;
    const double left = std::max(0.0, paper.x + mx), top = std::max(0.0, paper.y + my);
    const double right = std::min(double(pageW), paper.x + paper.width - mx);
    const double bottom = std::min(double(pageH), paper.y + paper.height - my);
    // Printer pixels to those of this context (a preview draws smaller).
    const double kx = double(pw) / pageW, ky = double(ph) / pageH;
    const auto x = static_cast<int>(std::ceil(left * kx)),
               y = static_cast<int>(std::ceil(top * ky));
    return wxRect(x, y, std::max(0, static_cast<int>(std::floor(right * kx)) - x),
                  std::max(0, static_cast<int>(std::floor(bottom * ky)) - y));
}

bool MyPrintout::OnPrintPage(int) {
    wxDC* dc = GetDC();
    if (!dc) return false;
    int pw = 0, ph = 0;
    dc->GetSize(&pw, &ph);
    // A context that does not know its size (a cairo page) is as large as the page.
    const bool sized = pw > 0 && ph > 0;
    if (!sized) GetPageSizePixels(&pw, &ph);
    const wxRect area = UsableArea(pw, ph);
    const int screenWidth = m_plotWindow->GetScrX(), screenHeight = m_plotWindow->GetScrY();
    if (screenWidth > 0 && !area.IsEmpty()) {
        // The area's width, as on the screen; a plot taller than the area keeps inside it.
        float s = static_cast<float>(area.width) / static_cast<float>(screenWidth);
        if (screenHeight > 0)
            s = std::min(s, static_cast<float>(area.height) / static_cast<float>(screenHeight));
        dc->SetUserScale(s, s);
        dc->SetDeviceOrigin(area.x + area.width / 2, area.y + area.height / 2);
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
    dc->DrawText(kHeader, dc->DeviceToLogicalX(area.x) + 10, dc->DeviceToLogicalY(area.y) + 10);
    return true;
}

void MyPrintout::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) {
    *minPage = *maxPage = *selPageFrom = *selPageTo = 1;
}
