/*
 * Builds the short texts and paths that the application's windows share: status lines for finished
 * saves and exports, the completed name of a CSV export, the contents of the About box and the
 * location of the user guide. Each function works from its arguments, constants or the standard
 * paths and keeps no state between calls, so the order of calls does not matter.
 */
#include "app/Desktop.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "app/Version.h"
#include "app/WxText.h"
#include "data/CsvExport.h"
#include "images/Images.h"

wxString GroupedCount(uint64_t n) {
    wxString digits = wxString::Format("%llu", static_cast<unsigned long long>(n));
    // Works from the right, so a comma already inserted never shifts the places still to come:
    // 1234567 gets one at 4, then at 1, giving 1,234,567. Stopping at 0 keeps 123 from becoming
    // ",123".
    for (int at = static_cast<int>(digits.length()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ',');
    return digits;
}

wxString SavedText(const wxString& path) {
    return "Saved " + wxFileName(path).GetFullName();
}

wxString ExportedText(uint64_t samples, const wxString& path) {
    return wxString::Format("Exported %s %s to %s", GroupedCount(samples),
                            samples == 1 ? "sample" : "samples", wxFileName(path).GetFullName());
}

wxString CompletedCsvPath(const wxFileDialog& dialog) {
    return FromPath(CsvCompletePath(ToPath(dialog.GetPath())));
}

namespace {

const char* const kLicenceNotice =
    "DLS is free software: you can redistribute it and/or modify it under the terms of the GNU "
    "General Public License as published by the Free Software Foundation, either version 3 of "
    "the License, or (at your option) any later version.\n\n"
    "DLS is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without "
    "even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the "
    "GNU General Public License for more details.\n\n"
    "You should have received a copy of the GNU General Public License along with DLS. If not, "
    "see <https://www.gnu.org/licenses/>.";

} // namespace

wxAboutDialogInfo DlsAboutInfo() {
    wxAboutDialogInfo info;
    info.SetName("DLS");
    // The text, never a number: no locale's decimal comma, and 4.10 stays 4.10.
    info.SetVersion(kDlsVersionText);
    info.SetDescription("The companion program of the USB flow and pressure meter.");
    info.SetCopyright(
        "Copyright (C) 2026 Vantrel Ltd.\nLicence: GNU General Public License, version 3 or later");
    info.SetLicence(kLicenceNotice);
    info.SetIcon(AppIcon());
    return info;
}

wxString UserGuideFile() {
    const wxString exeDir = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    // Installed under <prefix>/share/dls (not /usr/share/doc, which a system may leave out);
    // a build tree keeps it beside the program.
    const wxString candidates[] = {exeDir + "/../share/dls/guide/guide.html",
                                   exeDir + "/guide/guide.html"};
    // The first file that exists wins, so an installed guide is preferred to one beside the
    // program. Normalising removes the ".." and makes the path absolute before it is tested and
    // returned.
    for (const wxString& candidate : candidates) {
        wxFileName name(candidate);
        name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        if (name.FileExists()) return name.GetFullPath();
    }
    return "";
}
