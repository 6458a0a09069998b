/*
 * Reads, replaces and sets aside small files, giving the reason for a refusal as text. Reading
 * goes from a look at the path to an open descriptor, whose type and size are checked before a
 * bounded read. Writing looks at what stands at the path, then leaves the work to
 * WriteFileAtomically. The functions share no state.
 */
#include "data/SmallFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/AtomicFile.h"
#include "data/UniqueFd.h"

SmallFileRead ReadSmallFile(const std::string& path, std::size_t maxBytes) {
    SmallFileRead read;
    struct stat st {};
    // lstat looks at a link itself, so a link whose target is gone counts as existing and then
    // fails at open with a problem.
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return read;
        read.exists = true;
        read.problem = path + ": " + std::strerror(errno) + ".";
        return read;
    }
    read.exists = true;
    // Never blocks on open: a pipe without a writer would wait for ever.
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.Valid()) {
        read.problem = path + ": cannot be read (" + std::strerror(errno) + ").";
        return read;
    }
    // Asked of the open descriptor, so the answer is about the very file read below, whatever
    // happens to the path meanwhile.
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        read.problem = path + ": not a regular file (a folder, a device, a pipe or a socket).";
        return read;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        read.problem = path + ": larger than " + std::to_string(maxBytes >> 10) +
                       " KB, so not a file of the program's.";
        return read;
    }
    // The size may grow while it is read: never more than the bound.
    read.text.resize(maxBytes + 1);
    std::size_t got = 0;
    // A read may give fewer bytes than asked, hence the loop. The buffer's one extra byte shows a
    // file that grew: with maxBytes 1024, got 1024 is accepted and 1025 refused.
    while (got < read.text.size()) {
        const ssize_t n = ::read(fd.Get(), read.text.data() + got, read.text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            read.problem = path + ": cannot be read (" + std::strerror(errno) + ").";
            read.text.clear();
            return read;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes) {
        read.problem = path + ": larger than " + std::to_string(maxBytes >> 10) +
                       " KB, so not a file of the program's.";
        read.text.clear();
        return read;
    }
    read.text.resize(got);
    read.ok = true;
    return read;
}

bool WriteSmallFile(const std::string& path, const std::function<void(OutBuffer&)>& produce,
                    std::string* error) {
    struct stat st {};
    // A failed lstat, as when nothing is there yet, is no refusal: the write goes ahead.
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (error)
            *error = "Cannot write \"" + path + "\": " +
                     (S_ISLNK(st.st_mode) ? "it is a symbolic link, and is not written through."
                                          : "it is not a regular file.");
        return false;
    }
    return WriteFileAtomically(path, produce, error);
}

std::string MoveAside(const std::string& path, const std::string& suffix, std::string* error) {
    // The last name tried ends in ".99". Only a taken name leads to the next one; any other error
    // ends the search.
    for (int n = 1; n < 100; ++n) {
        std::string aside = path + suffix + (n > 1 ? "." + std::to_string(n) : "");
        // Never over an older copy.
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST) continue;
        if (error) *error = "Cannot move \"" + path + "\" aside: " + std::strerror(errno) + ".";
        return {};
    }
    if (error) *error = "Cannot move \"" + path + "\" aside: too many older copies.";
    return {};
}
