#pragma once

#include <wx/event.h>
#include <wx/window.h>

// Escape presses the window's Close button (wxID_CLOSE), as it closes a dialog: tool windows
// that are frames get no such key from the toolkit.
inline void CloseOnEscape(wxWindow* window) {
    window->Bind(wxEVT_CHAR_HOOK, [window](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers()) {
            event.Skip();
            return;
        }
        wxCommandEvent click(wxEVT_BUTTON, wxID_CLOSE);
        click.SetEventObject(window);
        window->ProcessWindowEvent(click);
    });
}
