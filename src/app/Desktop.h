#pragma once

#include <cstdint>

#include <wx/aboutdlg.h>
#include <wx/string.h>

// What the status bar says once a file operation has finished.

// 2400 -> "2,400": the grouping is fixed, like the texts around it.
wxString GroupedCount(uint64_t n);
// "Saved job.kvo": the file's name without its folder.
wxString SavedText(const wxString& path);
// "Exported 2,400 samples to job.csv".
wxString ExportedText(uint64_t samples, const wxString& path);

// The About box: name, version, one-line description, copyright and licence.
wxAboutDialogInfo DlsAboutInfo();
// The user guide's HTML file as installed or as a build tree has it; empty when there is none.
wxString UserGuideFile();
