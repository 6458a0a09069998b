#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/DownloadFlow.h"

class wxFrame;
class wxProgressDialog;
class wxWindow;

// The download flow's callbacks as the window answers them: a progress dialog, the save and
// erase questions, messages and the error log.
class DownloadAdapter {
  public:
    // What the download needs of the main window.
    struct Window {
        wxFrame* frame = nullptr;
        std::function<void(std::vector<Storage>)> takeRecords;
        // Save As; the file written, none when nothing was saved.
        std::function<std::optional<std::string>()> saveAs;
        std::function<void(const std::string& text, const std::string& detail)> usbFailure;
    };

    explicit DownloadAdapter(Window window);
    ~DownloadAdapter();
    DownloadAdapter(const DownloadAdapter&) = delete;
    DownloadAdapter& operator=(const DownloadAdapter&) = delete;

    // They refer to the adapter: valid while it lives.
    DownloadCallbacks Callbacks();

  private:
    Window m_window;
    std::unique_ptr<wxProgressDialog> m_progress;
    std::string m_savedPath;
};

// The erase warning. Cancel is the default: Enter must never erase a meter whose warning the
// user did not read.
bool AskErase(wxWindow* parent, const std::string& text);
