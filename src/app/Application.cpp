#include "app/Application.h"

#include <wx/image.h>
#include <wx/splash.h>

#include "app/Config.h"
#include "app/Version.h"
#include "app/MainFrame.h"
#include "images/Images.h"
#include "tips/TipsDialog.h"

void ShowStartupWindows(MainFrame* frame) {
    wxInitAllImageHandlers();
    new wxSplashScreen(SplashPicture(kDlsVersionText), wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT,
                       2000, nullptr, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxSIMPLE_BORDER | wxSTAY_ON_TOP);
    wxYield();
    // The tips come once the main window is up, so they open in front of it.
    frame->CallAfter([frame] {
        if (!g_showTipsAtStartup) return;
        auto* tips = new TipsDialog(frame, true);
        tips->Show();
        tips->Raise();
    });
}

bool Application::OnInit() {
    auto* frame = new MainFrame("Untitled", wxDefaultPosition, wxSize(440, 440));
    ShowStartupWindows(frame);
    frame->SetIcon(AppIcon());
    frame->Show(true);
    SetTopWindow(frame);
    if (!StartupFile().empty()) frame->OpenFromCommandLine(StartupFile());
    // Once the window is up: a capture that was never saved is offered back.
    frame->CallAfter(&MainFrame::OfferLiveRestore);
    return true;
}
