#include "data/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/OutputPath.h"
#include "data/UniqueFd.h"

namespace {

// Temp files are ".<name>.dls-tmp-<pid>-<n>": recognisably the program's own, and the pid tells
// whether the process that wrote one still runs.
constexpr const char* kTempMark = ".dls-tmp-";

// Removes what a save killed halfway left behind in this folder: temp files of processes that
// are gone.
void RemoveStaleTempFiles(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const std::size_t mark = name.rfind(kTempMark);
        if (name.empty() || name[0] != '.' || mark == std::string::npos) continue;
        const std::string rest = name.substr(mark + std::strlen(kTempMark));
        const long pid = std::strtol(rest.c_str(), nullptr, 10);
        if (pid <= 0 || pid == getpid()) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue; // still running
        std::string full = folder;
        if (!full.empty() && full.back() != '/') full += '/';
        full += name;
        struct stat st {};
        if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(full.c_str());
    }
    closedir(dir);
}

} // namespace

bool WriteFileAtomically(const std::string& path, const std::function<void(OutBuffer&)>& produce,
                         std::string* error) {
    auto fail = [error](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (path.empty()) return fail("No file name was given.");
    // A device, pipe or folder at the path (or behind a link) is never replaced by a file.
    if (std::string problem = OutputPathProblem(path, {}); !problem.empty())
        return fail(std::move(problem));

    // Replace what a symbolic link points at, not the link.
    std::string target = path;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) return fail("\"" + path + "\" names a folder, not a file.");

    // A file the user may not write (or marked read-only) is not replaced behind their back.
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        (access(target.c_str(), W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        return fail("Cannot write \"" + path + "\": " + std::strerror(EACCES) + ".");

    RemoveStaleTempFiles(slash == std::string::npos ? "." : folder);
    static unsigned counter = 0;
    std::string temp;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd.Valid(); ++attempt) {
        temp = (slash == std::string::npos ? std::string() : folder) + "." + base.substr(0, 200) +
               kTempMark + std::to_string(getpid()) + "-" + std::to_string(counter++);
        fd.Reset(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd.Valid() && errno != EEXIST) break;
    }
    if (!fd.Valid()) {
        return fail("Cannot write \"" + path + "\": cannot create a file in the folder \"" +
                    folder + "\" (" + std::strerror(errno) + ").");
    }
    // Keep the permissions of the file being replaced.
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (fchmod(fd.Get(), st.st_mode & 07777) != 0) {
        }
    }

    int savedErrno = 0;
    OutBuffer out([&fd, &savedErrno](std::string_view piece) {
        if (WriteAll(fd.Get(), piece)) return true;
        savedErrno = errno;
        return false;
    });
    produce(out);
    bool ok = out.Finish();
    if (ok && fsync(fd.Get()) != 0) {
        savedErrno = errno;
        ok = false;
    }
    if (fd.Close() != 0 && ok) {
        savedErrno = errno;
        ok = false;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        savedErrno = errno;
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        return fail("Cannot write \"" + path + "\": " + std::strerror(savedErrno) + ".");
    }
    // Make the rename itself durable.
    const UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Valid()) fsync(dir.Get());
    return true;
}
