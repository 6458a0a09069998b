// Starts the main window with the simulated meter and a sample recording, and saves a PNG of it:
//   dls_screenshot [OUT.png]      the main window
//   dls_screenshot --guide DIR    the user guide's pictures (main-window.png, settings.png,
//                                 end-uses.png, supply-curve.png)
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/wx.h>

#include "SimMeter.h"
#include "app/Config.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "app/EndUseWindow.h"
#include "app/SettingsDialog.h"
#include "app/SupplyCurveFrame.h"
#include "data/UnitTexts.h"
#include "images/Images.h"

namespace {

class ShotApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

// A shower-like flow event: ramp up, steady with ripple, ramp down; pressure dips while flowing.
Storage SampleRecording() {
    Storage record("14/06/2026 7:42:10", 1000, 1, false);
    record.SetCalibration(102, 12, 50, 'b');
    record.SetTitle("Shower");
    record.SetInfo("Upstairs bathroom, new mixer valve");
    record.SetSerialNumber(4711);
    for (int i = 0; i < 480; ++i) {
        const double t = i;
        double flow = 9.5 + 0.6 * std::sin(t / 9.0) + 0.3 * std::sin(t / 2.3);
        if (t < 20) flow *= t / 20.0;
        if (t > 450) flow *= (480 - t) / 30.0;
        const double bar = 3.2 - 0.09 * flow + 0.05 * std::sin(t / 5.0);
        const int rawPressure = 102 + static_cast<int>(bar * kPsiPerBar * 12.5);
        record.AddRawSample(static_cast<int>(std::lround(flow)), rawPressure);
    }
    return record;
}

// Samples of a record filled from (seconds, flow) steps, pressure from a supply of 3.2 bar.
Storage Recording(const char* title, const char* start, int intervalMs,
                  const std::vector<std::pair<int, double>>& steps) {
    Storage record(start, intervalMs, 1, false);
    record.SetTitle(title);
    record.SetPressureUnit('b');
    float volume = 0;
    float t = 0;
    int k = 0;
    for (const auto& [count, flow] : steps)
        for (int i = 0; i < count; ++i, ++k) {
            t += intervalMs / 1000.0f;
            // The meter's whole units and its jitter of one.
            const double measured =
                flow > 0 ? std::max(1.0, std::round(flow + (k % 7 == 3) - (k % 11 == 5))) : 0;
            volume += static_cast<float>(measured * intervalMs / 60000.0);
            const double bar = 3.2 - 0.003 * std::pow(measured, 1.85) + 0.02 * std::sin(k / 3.0);
            record.AddSample(t, static_cast<float>(measured), static_cast<float>(bar), volume);
        }
    return record;
}

// A morning in a house, one sample a second: toilet, taps, a shower, a washing machine.
Storage AuditMorning() {
    return Recording("Morning", "15/06/2026 6:30:00", 1000,
                     {{120, 0},
                      {55, 10},
                      {10, 6},
                      {200, 0},
                      {25, 5},
                      {300, 0},
                      {480, 9},
                      {240, 0},
                      {20, 4},
                      {600, 0},
                      {60, 11},
                      {8, 5},
                      {400, 0},
                      {170, 9},
                      {900, 0},
                      {150, 9},
                      {500, 0},
                      {15, 6},
                      {300, 0}});
}

// A night with a dripping float valve: flow never stops.
Storage NightFlow() {
    return Recording("Night", "15/06/2026 1:00:00", 10000, {{540, 2}});
}

// A flow test at the street tap: flow opened in steps, pressure falling with it.
Storage FlowTest() {
    std::vector<std::pair<int, double>> steps = {{20, 0}};
    for (int q = 4; q <= 28; q += 4)
        steps.push_back({20, q});
    steps.push_back({20, 0});
    return Recording("Flow test", "15/06/2026 11:00:00", 1000, steps);
}

void Settle() {
    for (int i = 0; i < 50; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

// The window's pixels: a frame's from the screen (its menu and status bars are outside its own
// drawing), a dialog's from itself (without a window manager the screen may not show it yet).
bool Shoot(wxWindow* window, const wxString& path, bool fromScreen) {
    Settle();
    window->Refresh();
    window->Update();
    wxTheApp->Yield(true);
    const wxRect rect = window->GetScreenRect();
    wxBitmap shot(rect.GetSize());
    {
        wxMemoryDC dc(shot);
        if (fromScreen) {
            wxScreenDC screen;
            dc.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
        } else {
            wxWindowDC own(window);
            dc.Blit(0, 0, rect.width, rect.height, &own, 0, 0);
        }
    }
    return shot.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
}

// Nobody answers questions here (a meter whose calibration expired asks one): take OK.
class AnswerOk : public wxModalDialogHook {
  protected:
    int Enter(wxDialog*) override { return wxID_OK; }
    void Exit(wxDialog*) override {}
};

} // namespace

int main(int argc, char** argv) {
    const bool guide = argc > 2 && wxString(argv[1]) == "--guide";
    const wxString out = guide      ? wxString(argv[2]) + "/main-window.png"
                         : argc > 1 ? wxString(argv[1])
                                    : wxString("screenshot.png");
    wxApp::SetInstance(new ShotApp);
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    AnswerOk answerOk;
    answerOk.Register();
    sim::Bus::Instance().LoadScenario("demo");
    OverrideConfigFilePath(wxFileName::CreateTempFileName("dlsshot"));

    auto* frame = new MainFrame("Untitled", wxPoint(0, 0), wxSize(440, 440));
    frame->SetIcon(AppIcon());
    frame->Show();
    wxCommandEvent pressure(wxEVT_BUTTON, ID_PLOT_PRESSURE);
    frame->OnPlotTool(pressure);
    frame->Model().Append(SampleRecording());
    if (frame->m_list->GetItemCount() > 0) {
        frame->m_list->Focus(0); // the selection handler plots the focused row
        frame->m_list->Select(0);
    }
    bool ok = Shoot(frame, out, true);
    if (guide) {
        auto* settings = new SettingsDialog(frame, *frame->m_device);
        settings->Show();
        ok = Shoot(settings, wxString(argv[2]) + "/settings.png", false) && ok;
        settings->Destroy();

        // The water audit of the guide: a morning, a night and a flow test.
        frame->Model().Append(AuditMorning());
        frame->Model().Append(NightFlow());
        frame->Model().Append(FlowTest());
        frame->Model().SetCurrent(static_cast<int>(frame->Records().size()) - 3);
        auto* uses =
            new EndUseWindow(frame, frame->Document(), frame->Saves(), [](const FlowEvent&) {});
        uses->ShowAllRecords(true);
        uses->Show();
        ok = Shoot(uses, wxString(argv[2]) + "/end-uses.png", false) && ok;
        uses->Destroy();
        const Storage& test = frame->Records().back();
        auto* curve = new SupplyCurveFrame(frame, test, 1.0, {});
        curve->Show();
        ok = Shoot(curve, wxString(argv[2]) + "/supply-curve.png", false) && ok;
        curve->Destroy();
    }
    frame->Model().MarkSaved("");
    frame->Destroy();
    wxTheApp->ProcessIdle();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return ok ? 0 : 1;
}
