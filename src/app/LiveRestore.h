#pragma once

#include <functional>

#include <wx/string.h>

class LiveSession;
class wxWindow;

// At start-up: offers the live captures that were not saved (their journals) as records. The
// session adopts the ones the user restores; report says in the status bar what was kept or
// discarded.
void OfferLiveRestore(wxWindow* parent, LiveSession& live,
                      const std::function<void(const wxString&)>& report);
