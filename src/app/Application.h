#pragma once

#include <string>

#include <wx/app.h>

class Application : public wxApp {
  public:
    bool OnInit() override;
    // The workspace named on the command line, opened once the window is up ("" for none).
    static void SetStartupFile(const std::string& path) { StartupFile() = path; }

  private:
    static std::string& StartupFile() {
        static std::string path;
        return path;
    }
};

class MainFrame;
// The splash screen and, when configured, the tips dialog that follow the window's creation.
void ShowStartupWindows(MainFrame* frame);
