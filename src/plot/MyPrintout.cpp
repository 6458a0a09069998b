#include "plot/MyPrintout.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>
#include <wx/print.h>

#include "plot/mpCanvas.h"
#include "plot/mpWindow.h"

MyPrintout::MyPrintout(const wxString& title, mpWindow* plotWindow)
    : wxPrintout(title), m_plotWindow(plotWindow) {}

wxPrintDialogData MyPrintout::PageSettings(const mpWindow& plot) {
    wxPrintData data;
    data.SetPaperId(wxPAPER_A4);
    const wxSize size = plot.GetClientSize();
    data.SetOrientation(size.GetWidth() > size.GetHeight() ? wxLANDSCAPE : wxPORTRAIT);
    return wxPrintDialogData(data);
}

bool MyPrintout::ShowPreview(wxWindow* parent, mpWindow* plot) {
    wxPrintDialogData data = PageSettings(*plot);
    auto* preview =
        new wxPrintPreview(new MyPrintout("First", plot), new MyPrintout("Second", plot), &data);
    if (!preview->IsOk()) {
        delete preview;
        return false;
    }
    auto* frame =
        new wxPreviewFrame(preview, parent, "Print Preview", wxPoint(100, 100), wxSize(600, 650),
                           wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "frame");
    frame->Initialize();
    frame->Show();
    return true;
}

bool MyPrintout::Print(wxWindow* parent, mpWindow* plot) {
    wxPrintDialogData data = PageSettings(*plot);
    wxPrinter printer(&data);
    MyPrintout printout("Printout", plot);
    return printer.Print(parent, &printout, true) || wxPrinter::GetLastError() != wxPRINTER_ERROR;
}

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
    if (screenWidth > 0 && screenHeight > 0 && !area.IsEmpty()) {
        // The area's width, as on the screen; below the header the plot takes the area's whole
        // height and shows there what the window shows: the same times and values.
        const float s = static_cast<float>(area.width) / static_cast<float>(screenWidth);
        const int header = static_cast<int>(std::ceil(kHeaderRoom * s));
        const int height = static_cast<int>((area.height - header) / s);
        if (height > 0) {
            mpCanvas page(*m_plotWindow);
            page.SetDrawSize(screenWidth, height);
            page.SetView(StretchedView(page.GetView(), screenHeight, height));
            dc->SetUserScale(s, s);
            dc->SetDeviceOrigin(area.x + area.width / 2,
                                area.y + header + (area.height - header) / 2);
            page.PlotLayers(*dc);
        }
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

plotmath::View MyPrintout::StretchedView(plotmath::View view, int fromHeight, int toHeight) {
    // The curves' area is the height less the titles above and the time axis below.
    const double from = fromHeight - kCurveMargins, to = toHeight - kCurveMargins;
    if (from > 0 && to > 0) {
        view.scaleY *= to / from;
        view.scaleY2 *= to / from;
    }
    return view;
}

void MyPrintout::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) {
    *minPage = *maxPage = *selPageFrom = *selPageTo = 1;
}
