#pragma once

#include <wx/event.h>

// Program-defined command events, matched for any id.
// A measured point from a plot series: integer 1 "%f %f" (left scale), 2 "%f " (right scale).
wxDECLARE_EVENT(mpEVT_MEASURE, wxCommandEvent);
// The tips dialog's check box: id 1 = ticked, 0 = not ticked.
wxDECLARE_EVENT(EVT_SHOW_TIPS_CHANGED, wxCommandEvent);
