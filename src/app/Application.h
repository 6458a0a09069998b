#pragma once

#include <wx/app.h>

class Application : public wxApp {
  public:
    bool OnInit() override;
};

class MainFrame;
// The splash screen and, when configured, the tips dialog that follow the window's creation.
void ShowStartupWindows(MainFrame* frame);
