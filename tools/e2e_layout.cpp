// Prints where the main window's controls are on the screen, for end-to-end runs that click
// them in the real program: "<id> <x> <y>" per command id, the centre of its control. Run on
// the same display as the program, it sees the same layout (same fonts, same size).
#include <cstdio>

#include <wx/filename.h>
#include <wx/wx.h>

#include "app/Config.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"

namespace {
class LayoutApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};
} // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new LayoutApp);
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    const wxString config = wxFileName::CreateTempFileName("dlslayout");
    OverrideConfigFilePath(config);
    auto* frame = new MainFrame("Untitled", wxDefaultPosition, wxSize(440, 440));
    frame->Show();
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield(true);
    for (int id : {ID_RECORD_LIVE, ID_STOP_LIVE, ID_UPLOAD_ALL, ID_CLEAR_MEMORY, ID_SAVE_WORKSPACE,
                   ID_OPEN_BUTTON, ID_CAPTURE, ID_EXPORT_CSV, ID_RECORD_LIST}) {
        wxWindow* w = frame->FindWindow(id);
        if (!w) continue;
        const wxRect r = w->GetScreenRect();
        std::printf("%d %d %d\n", id, r.x + r.width / 2, r.y + r.height / 2);
    }
    // The first row of the record list (id 1028): where a click selects the first record.
    frame->Model().Append(Storage("1/01/2020 1:00:00", 1000, 1, false));
    wxRect row;
    if (frame->m_list->GetItemRect(0, row)) {
        const wxPoint at = frame->m_list->ClientToScreen(row.GetPosition());
        std::printf("%d %d %d\n", 1000 + ID_RECORD_LIST, at.x + 40, at.y + row.height / 2);
    }
    frame->Model().MarkSaved("");
    frame->Destroy();
    wxRemoveFile(config);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
