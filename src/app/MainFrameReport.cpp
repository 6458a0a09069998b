// The PDF report, every record in one CSV file, and the workspace named on the command line.
#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "app/Desktop.h"
#include "app/MainFrame.h"
#include "app/WaterUseController.h"
#include "app/WxText.h"
#include "data/AllRecordsCsv.h"
#include "plot/Report.h"

namespace {

// The "All records" box of the report's file dialog. Unticked it reports the selected record;
// with no record selected it starts ticked.
class AllRecordsChoice : public wxFileDialogCustomizeHook {
  public:
    explicit AllRecordsChoice(bool all) : m_all(all) {}
    // Called while the dialog is being built, so the starting tick must already be known from the
    // constructor.
    void AddCustomControls(wxFileDialogCustomize& customizer) override {
        m_box = customizer.AddCheckBox("All records");
        m_box->SetValue(m_all);
    }
    // The tick is copied here because the box belongs to the dialog and can't be read once that
    // has closed. If the dialog offers no custom controls, m_all keeps its starting value.
    void TransferDataFromCustomControls() override {
        if (m_box) m_all = m_box->GetValue();
    }
    bool All() const { return m_all; }

  private:
    wxFileDialogCheckBox* m_box = nullptr;
    bool m_all;
};

// The workspace's name without folder and extension, for proposed file names.
wxString WorkspaceStem(const wxString& fileName) {
    // "/data/site.kvo" gives "site"; a workspace without a name gives "records".
    const wxString stem = wxFileName(fileName).GetName();
    return stem.empty() ? wxString("records") : stem;
}

// Appends the extension unless the chosen name already ends in it (in any case).
wxString WithExtension(const wxString& path, const wxString& extension) {
    // Only the path is lowered for the test, so the extension must be passed in lower case.
    // "a.PDF" stays as it is, while "a.v2" becomes "a.v2.pdf".
    return path.Lower().EndsWith("." + extension) ? path : path + "." + extension;
}

} // namespace

void MainFrame::ExportReport(wxCommandEvent&) {
    const std::vector<Storage>& records = Records();
    if (records.empty()) {
        wxMessageBox("There are no records to report.", "Message", wxOK);
        return;
    }
    // The sign is tested before the cast, since -1 as a size_t would be a huge number.
    const auto valid = [&records](long index) {
        return index >= 0 && static_cast<size_t>(index) < records.size();
    };
    // The focused row comes first, then the plotted record; -1 means neither is usable, and the
    // box then starts ticked.
    long selected = CurrentRow();
    if (!valid(selected)) selected = PlottedRecord();
    if (!valid(selected)) selected = -1;

    // Declared before the dialog so that it outlives it: the dialog keeps using the hook until it
    // closes.
    AllRecordsChoice choice(selected < 0);
    wxFileDialog dialog(this, "Export Report", "",
                        WorkspaceStem(FromPath(m_workspace.FileName())) + ".pdf",
                        "PDF files (*.pdf)|*.pdf", wxFD_SAVE);
    dialog.SetCustomizeHook(choice);
    const wxString path = m_files.ChooseSavePath(
        dialog, [](const wxFileDialog& d) { return WithExtension(d.GetPath(), "pdf"); });
    if (path.empty()) return;

    // The pages point into the workspace's own records, so the records must not change until the
    // report is written. The water-use options also match records by these addresses.
    std::vector<const Storage*> pages;
    // Without a usable selection all records are reported, even if the user cleared the box.
    if (choice.All() || selected < 0) {
        for (const Storage& record : records)
            pages.push_back(&record);
    } else {
        pages.push_back(&records[static_cast<size_t>(selected)]);
    }
    const wxString name = FromPath(m_workspace.FileName()).empty()
                              ? wxString("Untitled")
                              : wxFileName(FromPath(m_workspace.FileName())).GetFullName();
    std::string error;
    wxBusyCursor busy;
    ReportPlotStyle style(Plot().Style());
    style.waterUse = m_waterUse->ReportOptions();
    if (!WriteReportPdf(ToPath(path), pages, ToPath(name), style, &error))
        wxLogError("%s", wxString::FromUTF8(error));
    else
        m_files.ReportDone(SavedText(path));
}

// The same completion of the name is used as for a single record's CSV file. An empty workspace is
// not turned away here.
void MainFrame::ExportAllCsv(wxCommandEvent&) {
    wxFileDialog dialog(this, "Export All Records", "",
                        WorkspaceStem(FromPath(m_workspace.FileName())) + ".csv",
                        "CSV files (*.csv)|*.csv", wxFD_SAVE);
    const wxString path = m_files.ChooseSavePath(dialog, CompletedCsvPath);
    if (path.empty()) return;
    std::string error;
    wxBusyCursor busy;
    if (!WriteAllRecordsCsvFile(ToPath(path), Records(), &error)) {
        wxLogError("%s", wxString::FromUTF8(error));
        return;
    }
    // Summed in 64 bits and only after a successful write, for the closing message.
    uint64_t samples = 0;
    for (const Storage& record : Records())
        samples += record.GetSampleCount();
    m_files.ReportDone(ExportedText(samples, path));
}

// The title changes only if the file was read; the record commands are brought up to date either
// way.
void MainFrame::OpenFromCommandLine(const std::string& path) {
    const wxString name = FromPath(path);
    if (ReadWorkspace(name)) SetTitle(wxFileName(name).GetFullName());
    UpdateRecordCommands();
}
