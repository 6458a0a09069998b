// The start-up offer of the live captures that were never saved.
#include "app/LiveRestore.h"

#include <wx/choicdlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "app/WxText.h"
#include "device/LiveSession.h"

namespace {

using Report = std::function<void(const wxString&)>;

// The start time and the sample count identify a recording to the user, both in the status bar
// messages and in the checklist. It reads the record itself, so it has to be called before the
// journal is moved into the session.
wxString Described(const RecoveredJournal& found) {
    return wxString::Format("%s (%zu samples)", ToWx(found.record.GetStartDateTime()),
                            found.sampleCount);
}

// One skipped sample gets its own singular wording; any other count, zero included, takes the
// plural form, so 3 gives "3 samples were skipped".
wxString DamageText(const RecoveredJournal& found) {
    const wxString skipped = found.skipped == 1
                                 ? wxString("1 sample was skipped")
                                 : wxString::Format("%zu samples were skipped", found.skipped);
    return wxString::Format("Its journal is %s: %s, and the record shows the gap.",
                            ToWx(found.problem), skipped);
}

// Settles a single journal with one question. Restore and Discard act on it at once, while a
// dismissed dialog calls neither Adopt nor Decline and so leaves it to be offered again.
void OfferOneRecording(wxWindow* parent, LiveSession& live, const Report& report,
                       RecoveredJournal& found) {
    wxString question =
        wxString::Format("Restore the live recording of %s (%zu samples) that was not saved?",
                         ToWx(found.record.GetStartDateTime()), found.sampleCount);
    if (found.damaged) question << "\n\n" << DamageText(found);
    wxMessageDialog ask(parent, question, "Live recording", wxYES_NO | wxICON_QUESTION);
    ask.SetYesNoLabels("&Restore", "&Discard for good");
    switch (ask.ShowModal()) {
    case wxID_YES:
        // The journal's contents are handed over here, so found must not be read after this call.
        // The other two branches still describe it in their messages.
        live.Adopt(std::move(found));
        break;
    case wxID_NO:
        LiveSession::Decline(found);
        report("The live recording of " + Described(found) + " is gone for good");
        break;
    default: // Escape or the close box: not an answer
        report("The live recording of " + Described(found) + " is kept for the next start");
    }
}

// Lets the user pick among several recordings. Row i of the checklist is found[i], and the code
// below relies on that, so neither list may be sorted or filtered on its own.
void ChooseRecordings(wxWindow* parent, LiveSession& live, const Report& report,
                      std::vector<RecoveredJournal>& found) {
    wxArrayString choices;
    wxArrayInt all;
    for (const RecoveredJournal& r : found) {
        wxString text = Described(r);
        if (r.damaged) text << wxString::Format(", damaged: %zu samples skipped", r.skipped);
        // The size is read before the text is added, which makes it the index of the row about to
        // be added: three recordings give 0, 1, 2. Every row therefore starts checked.
        all.Add(static_cast<int>(choices.size()));
        choices.Add(text);
    }
    wxMultiChoiceDialog dialog(parent, "Check the recordings to restore.", "Live recordings",
                               choices);
    dialog.SetSelections(all);
    // Leaving the dialog without OK returns before anything has been adopted or declined, so all
    // the journals are kept.
    if (dialog.ShowModal() != wxID_OK) {
        report(wxString::Format("%zu recordings that were not saved are kept for the next start",
                                found.size()));
        return;
    }
    // One flag per recording, so both loops below can look it up by index. With three recordings
    // and rows 0 and 2 checked, the flags are true, false, true and one recording is left over.
    std::vector<bool> chosen(found.size(), false);
    for (const int i : dialog.GetSelections())
        if (i >= 0 && static_cast<size_t>(i) < found.size()) chosen[static_cast<size_t>(i)] = true;
    size_t left = 0;
    // Checked recordings are adopted before the question about the others is asked, so no answer
    // to that question can undo a restore.
    for (size_t i = 0; i < found.size(); ++i) {
        if (chosen[i])
            live.Adopt(std::move(found[i]));
        else
            ++left;
    }
    if (left == 0) return;
    // Leaving a row unchecked is not yet consent to lose it, hence this second question. Its
    // default button is the one that keeps the recordings, so pressing Enter discards nothing.
    wxMessageDialog discard(
        parent, wxString::Format("Discard the %zu recordings that were not checked?", left),
        "Live recordings", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    discard.SetExtendedMessage("Discarded recordings are gone for good; kept ones are offered "
                               "again at the next start.");
    discard.SetYesNoLabels("&Discard for good", "&Keep for later");
    if (discard.ShowModal() != wxID_YES) {
        report(wxString::Format("%zu recordings that were not saved are kept for the next start",
                                left));
        return;
    }
    // The adopted elements have been moved from but are still in the vector; their flags keep them
    // out of this loop.
    for (size_t i = 0; i < found.size(); ++i)
        if (!chosen[i]) LiveSession::Decline(found[i]);
    report(wxString::Format("%zu recordings were discarded for good", left));
}

} // namespace

void OfferLiveRestore(wxWindow* parent, LiveSession& live, const Report& report) {
    std::vector<RecoveredJournal> readable;
    std::vector<RecoveredJournal> unreadable;
    // Each journal is moved into one of the two lists, so the problem with unreadable ones is
    // logged first and the readable ones are still offered afterwards.
    for (RecoveredJournal& found : live.FindUnsaved())
        (found.readable ? readable : unreadable).push_back(std::move(found));
    // Neither read nor written: they stay where they are for a closer look.
    if (unreadable.size() == 1)
        wxLogError("The journal of a live recording that was not saved cannot be read (%s). "
                   "It is kept in \"%s\".",
                   ToWx(unreadable[0].problem), FromPath(unreadable[0].path));
    else if (unreadable.size() > 1)
        wxLogError("%zu journals of live recordings that were not saved cannot be read. They are "
                   "kept in \"%s\".",
                   unreadable.size(), FromPath(live.JournalFolder()));
    // Moving an element out does not shrink the vector, so after a single offer the size is still
    // 1 and the next line returns. With none readable it returns without asking anything.
    if (readable.size() == 1) OfferOneRecording(parent, live, report, readable[0]);
    if (readable.size() < 2) return;

    // One question however many there are; only an explicit choice discards any.
    wxMessageDialog ask(parent,
                        wxString::Format("%zu recordings that were not saved", readable.size()),
                        "Live recordings", wxYES_NO | wxCANCEL | wxICON_QUESTION);
    ask.SetExtendedMessage("Later keeps them for the next start.");
    ask.SetYesNoCancelLabels("Restore all", wxString::FromUTF8("Choose\u2026"), "Later");
    switch (ask.ShowModal()) {
    case wxID_YES:
        for (RecoveredJournal& found : readable)
            live.Adopt(std::move(found));
        break;
    // In this dialog the No button is labelled as the choice, so this answer opens the checklist
    // and refuses nothing.
    case wxID_NO:
        ChooseRecordings(parent, live, report, readable);
        break;
    default:
        report(wxString::Format("%zu recordings that were not saved are kept for the next start",
                                readable.size()));
    }
}
