#pragma once

#include <wx/gdicmn.h>

// Which of a picture button's pictures is shown, and where. No window needed.

enum class PictureSlot { Normal, Selected, Hover, Focus, Disabled };

struct ButtonState {
    bool pressed = false;     // left button held down with the mouse inside
    bool mouseInside = false; // the pointer is over the button
    bool focused = false;
    bool enabled = true;
};

// Which optional pictures the button has (the normal one always counts as present).
struct ButtonPictureSet {
    bool selected = false;
    bool hover = false;
    bool focus = false;
    bool disabled = false;
};

// First match wins: pressed, hover, focus, disabled, normal. A disabled button never shows its
// hover or pressed picture, so a stale pointer position cannot hide the disabled look.
PictureSlot ChooseButtonPicture(const ButtonState& state, const ButtonPictureSet& pictures);

// Top-left corner of the picture: 4 px from the edge named by wxBU_LEFT/RIGHT/TOP/BOTTOM,
// otherwise centred with the odd pixel dropped.
wxPoint ButtonPicturePosition(wxSize button, wxSize picture, long style);

// Top-left corner of the label: centred along the bottom edge.
wxPoint ButtonLabelPosition(wxSize button, wxSize text);
