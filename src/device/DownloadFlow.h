#pragma once

// The whole "Upload all data from device" command without a window: read the meter, hand the
// records over, offer the save, and erase the meter only when its data is safe on disk and the
// meter still holds exactly what was downloaded. The window supplies the dialogs as callbacks.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/Storage.h"
#include "device/MeterWorkflow.h"
#include "device/VornUSB.h"

struct DownloadCallbacks {
    // The settings block was read (block is null when it could not be); the program-wide units
    // and format word follow it.
    std::function<void(int firmwareVersion, const SettingsBlock* block)> settingsRead;
    // The progress window: opened with the file count, pulsed after each step, and closed as
    // soon as the reading is done, before the records are handed over (taking them may end a
    // capture, which says so) and before any question or message.
    std::function<void(unsigned files)> progressStart;
    std::function<void()> pulse;
    std::function<void()> progressEnd;
    // The records are read: the workspace takes them (newest first) and counts as unsaved.
    std::function<void(std::vector<Storage> records)> takeRecords;
    // "Save files to computer drive?": true for Yes.
    std::function<bool()> askSave;
    // Runs Save As; the path of the file written, none when nothing was saved.
    std::function<std::optional<std::string>()> save;
    // The erase warning with this text; true only for OK (the safe answer is the default).
    std::function<bool(const std::string& text)> askErase;
    // A message for the user (a message box), and a failure of the meter (the error log) with
    // its context: the step that failed and the transport's account of it.
    std::function<void(const std::string& text)> message;
    std::function<void(const std::string& text, const std::string& detail)> error;
};

enum class DownloadEnd {
    ReadFailed,    // nothing changed in the workspace; the failure was reported
    NotSaved,      // the records are in the workspace, not on disk
    FileDiffers,   // saved, but the file read back (after the save, or right before the
                   // erase) does not hold the download
    Partial,       // saved, but the download left recordings out: no erase offered
    EraseDeclined, // the user kept the meter's memory
    MeterChanged,  // the meter logged new data, was swapped or changed: nothing was erased
    NoMeter,       // the meter could not be reached before the erase: nothing was erased
    EraseFailed,   // the erase command failed (reported)
    Erased,
};

struct DownloadReport {
    DownloadEnd end = DownloadEnd::ReadFailed;
    size_t records = 0;              // records handed over
    std::string savedPath;           // the file the download was saved in
    std::optional<MeterCheck> check; // what the meter held just before the erase
    std::string error;               // the failure's context, when the meter failed
};

// The texts the flow shows (kept together so tests and the window agree on them).
inline constexpr const char* kSaveQuestion = "Save files to computer drive?";
inline constexpr const char* kEraseQuestion = "Select OK to erase ALL data on DLS-2 Device ";
inline constexpr const char* kReattachedText =
    "The meter was re-attached or another meter answered: nothing was erased";
inline constexpr const char* kNewDataText = "The meter has logged new data since the download: "
                                            "nothing was erased. Download again to keep it.";

DownloadReport RunDownload(VornUSB& link, const DownloadCallbacks& callbacks);
