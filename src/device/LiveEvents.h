#pragma once

// What a live session tells its listeners: that a capture started, and that it ended and why.

#include <string>

// Why a capture ended.
enum class CaptureEnd {
    Stopped,         // the user stopped it
    MeterLost,       // a live read failed: the meter no longer answers
    RecordDeleted,   // its record was deleted
    RecordsReplaced, // the workspace's records were replaced (opened, downloaded)
    RecordRemoved,   // its record left the workspace through another edit (undo, redo)
};

struct CaptureEnded {
    CaptureEnd why = CaptureEnd::Stopped;
    // The meter accepted SetLogging(0).
    bool loggingOff = false;
    // The journal failed on the last samples (with the system's word for it); empty when not.
    std::string warning;
};

// Told when a capture starts and when it ends, whoever ended it; nothing depends on the order in
// which listeners registered, with the workspace or here.
class LiveListener {
  public:
    virtual void OnCaptureStarted() {}
    virtual void OnCaptureEnded(const CaptureEnded& ended) = 0;

  protected:
    ~LiveListener() = default;
};
