/*
 * Answers the callbacks of a meter download with wxWidgets dialogs and with the functions the main
 * window hands over. Callbacks() returns closures that share the adapter's progress dialog and the
 * path of the last save: save records the path, and askErase later shows it in the status bar
 * beside the erase warning.
 */
#include "app/DownloadAdapter.h"

#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/statusbr.h>

#include "app/Config.h"
#include "app/WxText.h"

bool AskErase(wxWindow* parent, const std::string& text) {
    wxMessageDialog ask(parent, wxString::FromUTF8(text), "Warning: Erase Data",
                        wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING);
    // Anything but OK, such as Escape, counts as no.
    return ask.ShowModal() == wxID_OK;
}

DownloadAdapter::DownloadAdapter(Window window) : m_window(std::move(window)) {}

DownloadAdapter::~DownloadAdapter() = default;

DownloadCallbacks DownloadAdapter::Callbacks() {
    wxFrame* frame = m_window.frame;
    DownloadCallbacks cb;
    cb.settingsRead = [](int version, const SettingsBlock* block) {
        // The version is recorded even without a settings block; the unit globals then keep their
        // earlier values.
        g_firmwareVersion = version;
        if (!block) return;
        g_flowUnitsMetric = block->Litres() ? 1 : 0;
        g_pressureUnit = block->pressureUnit;
    };
    cb.progressStart = [this](unsigned files) {
        m_progress = std::make_unique<wxProgressDialog>(
            "Loading...",
            wxString::Format("Loading %u Files from DLS Memory. Please Wait... ", files), 100,
            nullptr, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    };
    cb.pulse = [this] {
        // No dialog exists before progressStart or after progressEnd, so a pulse then does
        // nothing.
        if (m_progress) m_progress->Pulse();
    };
    cb.progressEnd = [this] { m_progress.reset(); };
    cb.takeRecords = m_window.takeRecords;
    cb.askSave = [] {
        return wxMessageBox(kSaveQuestion, "Save new data?", wxYES_NO | wxICON_INFORMATION) ==
               wxYES;
    };
    cb.save = [this]() -> std::optional<std::string> {
        std::optional<std::string> saved = m_window.saveAs();
        if (saved) m_savedPath = *saved;
        return saved;
    };
    cb.askErase = [this, frame](const std::string& text) {
        // Kept so that the status line can be put back after the modal question, whatever the
        // answer.
        const wxString before =
            frame->GetStatusBar() ? frame->GetStatusBar()->GetStatusText(0) : wxString();
        frame->SetStatusText(
            wxString::Format("The downloaded data is saved in %s", FromPath(m_savedPath)), 0);
        const bool erase = AskErase(frame, text);
        frame->SetStatusText(before, 0);
        return erase;
    };
    cb.message = [frame](const std::string& text) {
        wxMessageBox(wxString::FromUTF8(text), "Message", wxOK | wxICON_WARNING, frame);
    };
    cb.error = m_window.usbFailure;
    return cb;
}
