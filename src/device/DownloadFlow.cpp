#include "device/DownloadFlow.h"

#include <algorithm>
#include <cstdio>

#include "data/WorkspaceFile.h"

namespace {

template <typename F, typename... Args> void Call(const F& f, Args&&... args) {
    if (f) f(std::forward<Args>(args)...);
}

// Directory entries left out of a download, at most a screenful of them.
std::string ProblemsText(const std::vector<std::string>& problems) {
    std::string text = "Not everything in the meter's directory could be downloaded:\n";
    const size_t shown = std::min<size_t>(problems.size(), 10);
    for (size_t i = 0; i < shown; ++i)
        text += "\n" + problems[i];
    if (problems.size() > shown)
        text += "\n... and " + std::to_string(problems.size() - shown) + " more.";
    return text;
}

const char* CheckText(MeterCheck check) {
    switch (check) {
    case MeterCheck::NewData:
        return kNewDataText;
    case MeterCheck::OtherMeter:
        return "A different meter is attached now: nothing was erased. Its recordings were never "
               "downloaded.";
    case MeterCheck::Changed:
        return "The meter attached now does not hold the data that was downloaded (its settings "
               "or its recordings differ): nothing was erased. Download again to keep it.";
    case MeterCheck::Reattached:
        return kReattachedText;
    case MeterCheck::Unreachable:
        return "The meter cannot be reached: nothing was erased.";
    case MeterCheck::Unchanged:
        break;
    }
    return "";
}

} // namespace

DownloadReport RunDownload(VornUSB& link, const DownloadCallbacks& cb) {
    DownloadReport report;
    MeterWorkflow meter(link);
    // Taken before the meter is asked for its error code, which is a request of its own.
    auto failure = [&](const char* step) {
        report.error = std::string(step) + ": " + link.LastError();
        Call(cb.error, meter.FailureText(), report.error);
    };
    int version = 0;
    const std::optional<MeterSettings> settings = meter.ReadSettings(version);
    Call(cb.settingsRead, version, settings ? &settings->block : nullptr);
    if (!settings) {
        failure("reading the settings block");
        return report;
    }

    Call(cb.progressStart, static_cast<unsigned>(settings->block.fileCount));
    Call(cb.pulse);
    DownloadResult result = meter.DownloadRecordings(*settings, cb.pulse);
    Call(cb.progressEnd);
    if (!result.Ok()) {
        failure(result.outcome == DownloadResult::Outcome::DirectoryUnreadable
                    ? "reading the directory of recordings"
                    : "reading the recorded samples");
        return report;
    }
    // A copy to compare the saved file with: the meter's whole memory is a few hundred
    // kilobytes of samples at most.
    const std::vector<Storage> downloaded = result.records;
    report.records = downloaded.size();
    Call(cb.takeRecords, std::move(result.records));
    if (!result.problems.empty()) Call(cb.message, ProblemsText(result.problems));

    report.end = DownloadEnd::NotSaved;
    if (!cb.askSave || !cb.askSave()) return report;
    const std::optional<std::string> path = cb.save ? cb.save() : std::nullopt;
    if (!path) return report;
    report.savedPath = *path;

    // Erasing is offered only for data that is safely on disk.
    auto fileHoldsDownload = [&] {
        const WorkspaceReadResult back = ReadWorkspaceFile(*path);
        return back.ok && HoldsSameSamples(downloaded, back.records);
    };
    if (!fileHoldsDownload()) {
        report.end = DownloadEnd::FileDiffers;
        Call(cb.message, "The file \"" + *path +
                             "\" does not hold the downloaded data. The meter's memory is not "
                             "offered for erasing.");
        return report;
    }
    if (!result.Complete()) {
        report.end = DownloadEnd::Partial;
        Call(cb.message, "Not everything in the meter's memory could be downloaded, so it is not "
                         "offered for erasing: erasing would lose what was left out.");
        return report;
    }
    if (!cb.askErase || !cb.askErase(kEraseQuestion)) {
        report.end = DownloadEnd::EraseDeclined;
        return report;
    }

    // The user may have taken a while: the meter must still hold exactly what was saved.
    report.check = meter.CheckBeforeErase(*settings, result.directory);
    switch (*report.check) {
    case MeterCheck::Unchanged:
        break;
    case MeterCheck::Unreachable:
        report.end = DownloadEnd::NoMeter;
        Call(cb.message, CheckText(*report.check));
        return report;
    default:
        report.end = DownloadEnd::MeterChanged;
        Call(cb.message, CheckText(*report.check));
        return report;
    }
    // The file may have been replaced or removed while the question was up: read it again,
    // as the very last thing before the erase.
    if (!fileHoldsDownload()) {
        report.end = DownloadEnd::FileDiffers;
        Call(cb.message,
             "The file \"" + *path + "\" no longer holds the downloaded data: nothing was erased.");
        return report;
    }
    if (!meter.Erase()) {
        report.end = DownloadEnd::EraseFailed;
        failure("erasing the meter's memory");
        return report;
    }
    report.end = DownloadEnd::Erased;
    return report;
}
