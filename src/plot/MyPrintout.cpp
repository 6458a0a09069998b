#include "plot/MyPrintout.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>
#include <wx/display.h>
#include <wx/print.h>

#include "plot/mpCanvas.h"
#include "plot/mpWindow.h"

MyPrintout::MyPrintout(const wxString& title, mpWindow* plotWindow)
    : wxPrintout(title), m_plotWindow(plotWindow) {}

wxPrintDialogData MyPrintout::PageSettings() {
    wxPrintData data;
    data.SetPaperId(wxPAPER_A4);
    return wxPrintDialogData(data);
}

bool MyPrintout::ShowPreview(wxWindow* parent, mpWindow* plot) {
    wxPrintDialogData data = PageSettings();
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
    FitPreview(*frame, *preview, parent);
    frame->Show();
    return true;
}

// The toolkit sizes the preview frame to its own liking (a strip of the button bar, or a page
// cut at the right): the whole page at the largest zoom of the bar's list that the screen holds,
// in a frame just large enough for it.
void MyPrintout::FitPreview(wxPreviewFrame& frame, wxPrintPreview& preview, wxWindow* parent) {
    const int display = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    const wxRect screen =
        wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    // Around the canvas: the button bar and the frame's borders, with room for a title bar
    // the window manager adds only once the frame is shown.
    const int titleBar = frame.GetSize().y > frame.GetClientSize().y ? 0 : 32;
    const wxSize chrome = frame.GetSize() - frame.GetClientSize() +
                          wxSize(0, frame.GetControlBar()->GetBestSize().y + titleBar);
    // At 100 % the preview shows the page at its real size on the screen; the page is not
    // rendered yet, so its size comes from the paper and the screen's resolution. The canvas
    // keeps a margin of 40 pixels around it.
    const wxSize ppi = wxGetDisplayPPI();
    const double pageW = 210 / 25.4 * (ppi.x > 0 ? ppi.x : 96);
    const double pageH = 297 / 25.4 * (ppi.y > 0 ? ppi.y : 96);
    const wxSize margins(100, 100);
    const wxSize room = screen.GetSize() - chrome - margins;
    const double fits = std::min(room.x / pageW, room.y / pageH) * 100;
    int best = 10;
    for (const int z : {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 85, 100})
        if (z <= fits) best = z;
    preview.SetZoom(best);
    frame.GetControlBar()->SetZoomControl(best);
    const wxSize page(static_cast<int>(std::ceil(pageW * best / 100)),
                      static_cast<int>(std::ceil(pageH * best / 100)));
    const wxSize size = chrome + margins + page - wxSize(0, titleBar);
    frame.SetSize(std::min(size.x, screen.width), std::min(size.y, screen.height));
    frame.Layout();
    // Where asked for, unless that puts a part of it off the screen.
    const wxSize now = frame.GetSize();
    frame.Move(std::clamp(100, screen.x, std::max(screen.x, screen.GetRight() + 1 - now.x)),
               std::clamp(100, screen.y, std::max(screen.y, screen.GetBottom() + 1 - now.y)));
}

bool MyPrintout::Print(wxWindow* parent, mpWindow* plot) {
    wxPrintDialogData data = PageSettings();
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
    if (area.IsEmpty()) return true;

    // The header in screen pixels at the screen's real size, at the top of the usable area.
    if (sized) {
        MapScreenSizeToPage();
    } else {
        int screenX = 0, screenY = 0, printerX = 0, printerY = 0;
        GetPPIScreen(&screenX, &screenY);
        GetPPIPrinter(&printerX, &printerY);
        if (screenX > 0 && screenY > 0)
            dc->SetUserScale(double(printerX) / screenX, double(printerY) / screenY);
    }
    dc->SetDeviceOrigin(0, 0);
    dc->SetFont(*wxNORMAL_FONT);
    dc->SetTextForeground(*wxBLACK);
    const wxCoord headerX = dc->DeviceToLogicalX(area.x) + 10;
    const wxCoord headerY = dc->DeviceToLogicalY(area.y) + 10;
    wxCoord textW = 0, textH = 0;
    dc->GetTextExtent(kHeader, &textW, &textH);
    dc->DrawText(kHeader, headerX, headerY);
    const int top = dc->LogicalToDeviceY(headerY + textH + 10);

    // The plot as the window shows it, its proportions kept: the usable width, or less when
    // the height left under the header would cut it.
    const int screenWidth = m_plotWindow->GetScrX(), screenHeight = m_plotWindow->GetScrY();
    const int room = area.GetBottom() + 1 - top;
    if (screenWidth <= 0 || screenHeight <= 0 || room <= 0) return true;
    const float s = std::min(static_cast<float>(area.width) / static_cast<float>(screenWidth),
                             static_cast<float>(room) / static_cast<float>(screenHeight));
    mpCanvas page(*m_plotWindow);
    page.SetDrawSize(screenWidth, screenHeight);
    dc->SetUserScale(s, s);
    // Centred on the usable area, unless that would put it under the header.
    const int half = static_cast<int>(static_cast<float>(screenHeight) * s / 2);
    dc->SetDeviceOrigin(area.x + area.width / 2, std::max(area.y + area.height / 2, top + half));
    page.PlotLayers(*dc);
    dc->SetDeviceOrigin(0, 0);
    return true;
}

void MyPrintout::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) {
    *minPage = *maxPage = *selPageFrom = *selPageTo = 1;
}
