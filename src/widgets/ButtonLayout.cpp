/*
 * Turns a button's state and picture set into the picture to show, and sizes and style flags into
 * top-left corners, as pure functions that keep no state.
 */
#include "widgets/ButtonLayout.h"

#include <wx/anybutton.h>

PictureSlot ChooseButtonPicture(const ButtonState& state, const ButtonPictureSet& pictures) {
    if (state.enabled && state.pressed && pictures.selected) return PictureSlot::Selected;
    if (state.enabled && state.mouseInside && pictures.hover) return PictureSlot::Hover;
    if (state.focused && pictures.focus) return PictureSlot::Focus;
    if (!state.enabled && pictures.disabled) return PictureSlot::Disabled;
    return PictureSlot::Normal;
}

namespace {
constexpr int kEdgeMargin = 4;

int Place(int space, int extent, bool nearEdge, bool farEdge) {
    if (nearEdge) return kEdgeMargin;
    if (farEdge) return space - extent - kEdgeMargin;
    // A picture larger than its space gets a negative offset and overhangs both sides: space 20
    // and extent 30 give -5.
    return (space - extent) / 2;
}
} // namespace

wxPoint ButtonPicturePosition(wxSize button, wxSize picture, long style) {
    return {Place(button.x, picture.x, style & wxBU_LEFT, style & wxBU_RIGHT),
            Place(button.y, picture.y, style & wxBU_TOP, style & wxBU_BOTTOM)};
}

wxPoint ButtonLabelPosition(wxSize button, wxSize text) {
    return {(button.x - text.x) / 2, button.y - text.y};
}
