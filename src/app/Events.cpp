/*
 * Defines the two program-wide command event types that the header declares.
 */
#include "app/Events.h"

wxDEFINE_EVENT(mpEVT_MEASURE, wxCommandEvent);
wxDEFINE_EVENT(EVT_SHOW_TIPS_CHANGED, wxCommandEvent);
