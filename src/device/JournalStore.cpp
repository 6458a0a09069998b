#include "device/JournalStore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "device/LiveJournal.h"

namespace {

constexpr std::string_view kSuffix = ".journal";
constexpr std::string_view kTempPrefix = ".capture-";
constexpr std::string_view kOwnerPrefix = ".owner-";
// Between a journal's own name and its owner's tag.
constexpr char kOwnerMark = '@';

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

int64_t NowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::string ErrorText(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// The folder and its parents; the journals' own folder is the user's alone.
bool MakeFolder(const std::string& folder, std::string* error) {
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        if (error) *error = folder + " is not a folder";
        return false;
    }
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string parent = folder.substr(0, slash);
        if (stat(parent.c_str(), &st) != 0 && !MakeFolder(parent, error)) return false;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = ErrorText(folder.c_str(), errno);
        return false;
    }
    return true;
}

// Whether the path still names the open file: a journal removed (or replaced) by its owner
// between our open and our lock is no journal to offer.
bool StillThere(int fd, const std::string& path) {
    struct stat open {
    }, named{};
    return fstat(fd, &open) == 0 && open.st_nlink > 0 && lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::string RandomTag() {
    static std::mt19937_64 random{std::random_device{}()};
    char tag[32];
    std::snprintf(tag, sizeof tag, "%d-%012llx", static_cast<int>(getpid()),
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return tag;
}

bool Sync(int fd) {
    int r;
    do
        r = fdatasync(fd);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

// The owner's tag in a journal's name; empty for journals of older versions, which locked the
// journal file itself.
std::string OwnerTag(std::string_view name) {
    const std::string_view stem = name.substr(0, name.size() - kSuffix.size());
    const size_t at = stem.rfind(kOwnerMark);
    return at == std::string_view::npos ? std::string() : std::string(stem.substr(at + 1));
}

std::string LockPath(const std::string& folder, const std::string& tag) {
    return Join(folder, std::string(kOwnerPrefix) + tag + ".lock");
}

// Whether a running instance holds this tag's lock. A lock file that is gone or free belongs
// to an instance that ended; one that cannot be looked at counts as held.
bool OwnerRunning(const std::string& folder, const std::string& tag) {
    const UniqueFd fd(
        open(LockPath(folder, tag).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) return errno != ENOENT;
    return flock(fd.Get(), LOCK_SH | LOCK_NB) != 0;
}

// Renames without replacing anything; false with errno set.
bool RenameNew(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // File systems without the flag: the new name is random and ours, nobody else makes it.
    return (errno == EINVAL || errno == ENOSYS) && rename(from.c_str(), to.c_str()) == 0;
}

void SyncFolder(const std::string& folder) {
    if (const UniqueFd dir{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)}; dir.Valid())
        fsync(dir.Get());
}

} // namespace

class JournalOwner {
  public:
    static std::shared_ptr<JournalOwner> Make(const std::string& folder, std::string* error) {
        if (!MakeFolder(folder, error)) return nullptr;
        for (int attempt = 0; attempt < 20; ++attempt) {
            auto owner = std::shared_ptr<JournalOwner>(new JournalOwner);
            owner->m_tag = RandomTag();
            owner->m_lockPath = LockPath(folder, owner->m_tag);
            owner->m_fd.Reset(open(owner->m_lockPath.c_str(),
                                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!owner->m_fd.Valid()) {
                if (errno == EEXIST) continue;
                break;
            }
            if (flock(owner->m_fd.Get(), LOCK_EX | LOCK_NB) == 0) return owner;
            unlink(owner->m_lockPath.c_str());
            break;
        }
        if (error) *error = ErrorText(folder.c_str(), errno);
        return nullptr;
    }
    // Owns nothing any more (or ends): the lock file goes while it is still held.
    ~JournalOwner() {
        if (m_fd.Valid()) unlink(m_lockPath.c_str());
    }
    const std::string& Tag() const { return m_tag; }

  private:
    JournalOwner() = default;
    std::string m_tag, m_lockPath;
    UniqueFd m_fd;
};

CaptureJournal::CaptureJournal(std::shared_ptr<JournalOwner> owner, UniqueFd fd, std::string path,
                               bool finished)
    : m_owner(std::move(owner)), m_fd(std::move(fd)), m_path(std::move(path)),
      m_finished(finished) {
    struct stat st {};
    if (lstat(m_path.c_str(), &st) == 0) {
        m_device = st.st_dev;
        m_inode = st.st_ino;
    }
}

CaptureJournal::~CaptureJournal() = default;

bool CaptureJournal::Append(std::span<const RawSample> samples, std::string* error) {
    if (m_failed || m_finished || !m_fd.Valid()) {
        if (error) *error = "the journal is closed";
        return false;
    }
    if (samples.empty()) return true;
    if (!WriteAll(m_fd.Get(), JournalSampleLines(samples)) || !Sync(m_fd.Get())) {
        // A half-written line stays last, where a reader takes it for a crash's cut.
        m_failed = true;
        if (error) *error = ErrorText(m_path.c_str(), errno);
        return false;
    }
    return true;
}

void CaptureJournal::Finish() {
    m_finished = true;
    m_fd.Reset();
}

bool CaptureJournal::Remove(std::string* error) {
    bool ok = true;
    // Only the file this journal is: a name another instance took over is no longer ours.
    struct stat named {};
    if (m_inode != 0 && lstat(m_path.c_str(), &named) == 0 && named.st_dev == m_device &&
        named.st_ino == m_inode && unlink(m_path.c_str()) != 0) {
        ok = false;
        if (error) *error = ErrorText(m_path.c_str(), errno);
    }
    m_fd.Reset();
    m_owner.reset();
    m_finished = true;
    return ok;
}

std::shared_ptr<JournalOwner> JournalStore::Owner(std::string* error) {
    std::shared_ptr<JournalOwner> owner = m_owner.lock();
    if (!owner) {
        owner = JournalOwner::Make(m_folder, error);
        m_owner = owner;
    }
    return owner;
}

std::unique_ptr<CaptureJournal> JournalStore::Create(const Storage& header, std::string* error) {
    std::shared_ptr<JournalOwner> owner = Owner(error);
    if (!owner) return nullptr;
    const int64_t created = NowMicros();
    // Written and locked under a hidden name first, so that no one ever sees a journal without
    // its header, and Recover leaves a temporary file alone while it is being made.
    std::string temp;
    UniqueFd fd;
    for (int attempt = 0; attempt < 20 && !fd.Valid(); ++attempt) {
        temp = Join(m_folder, std::string(kTempPrefix) + RandomTag() + ".tmp");
        fd.Reset(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.Valid() && errno != EEXIST) break;
    }
    if (!fd.Valid() || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 ||
        !WriteAll(fd.Get(), JournalHeader(header, created)) || !Sync(fd.Get())) {
        if (error) *error = ErrorText(m_folder.c_str(), errno);
        if (fd.Valid()) unlink(temp.c_str());
        return nullptr;
    }
    char stamp[32];
    const std::time_t seconds = static_cast<std::time_t>(created / 1000000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string path =
            Join(m_folder, "capture-" + std::string(stamp) + "-" + RandomTag() + kOwnerMark +
                               owner->Tag() + std::string(kSuffix));
        // A new name only: both fail rather than replace anything already there. Some file
        // systems have no hard links.
        const bool linked = link(temp.c_str(), path.c_str()) == 0;
        if (linked ||
            ((errno == EPERM || errno == EOPNOTSUPP) &&
             renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)) {
            if (linked) unlink(temp.c_str());
            SyncFolder(m_folder);
            return std::unique_ptr<CaptureJournal>(
                new CaptureJournal(std::move(owner), std::move(fd), path, false));
        }
        if (errno != EEXIST) break;
    }
    if (error) *error = ErrorText(m_folder.c_str(), errno);
    unlink(temp.c_str());
    return nullptr;
}

std::vector<RecoveredJournal> JournalStore::Recover() {
    std::vector<RecoveredJournal> found;
    std::vector<std::string> names;
    if (DIR* dir = opendir(m_folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            names.emplace_back(entry->d_name);
        closedir(dir);
    }
    std::map<std::string, bool> running; // by owner tag, asked once each
    std::shared_ptr<JournalOwner> owner;
    bool taken = false;
    for (const std::string& name : names) {
        const std::string path = Join(m_folder, name);
        if (name.starts_with(kTempPrefix) && EndsWith(name, ".tmp")) {
            // A capture that died while it was being created: a header, no samples.
            const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat st {};
            if (fd.Valid() && fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) &&
                flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 && StillThere(fd.Get(), path))
                unlink(path.c_str());
            continue;
        }
        if (name.starts_with(".") || !EndsWith(name, kSuffix)) continue;
        const std::string tag = OwnerTag(name);
        if (!tag.empty()) {
            if (const auto mine = m_owner.lock(); mine && mine->Tag() == tag) continue;
            const auto [known, fresh] = running.try_emplace(tag, false);
            if (fresh) known->second = OwnerRunning(m_folder, tag);
            if (known->second) continue; // another one's
        }
        struct stat named {};
        lstat(path.c_str(), &named);
        UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        const int openError = errno;
        if (!fd.Valid() && openError == ENOENT) continue; // taken over by another one meanwhile
        struct stat st {};
        const bool regular = fd.Valid() && fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode);
        // An older version locked the journal itself.
        if (regular && tag.empty() && flock(fd.Get(), LOCK_SH | LOCK_NB) != 0) continue;
        if (regular && !StillThere(fd.Get(), path)) continue;
        RecoveredJournal r;
        r.path = path;
        r.createdMicros =
            static_cast<int64_t>(named.st_mtim.tv_sec) * 1000000 + named.st_mtim.tv_nsec / 1000;
        if (!regular) {
            if (fd.Valid())
                r.problem = "it is not a regular file";
            else if (openError == ELOOP)
                r.problem = "it is a symbolic link, not a journal the program wrote";
            else
                r.problem = ErrorText("it cannot be opened", openError);
            found.push_back(std::move(r));
            continue;
        }
        JournalParser parser;
        char buffer[1 << 16];
        int readError = 0;
        while (!parser.Done()) {
            const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) readError = errno;
            if (n <= 0) break;
            parser.Feed(std::string_view(buffer, static_cast<size_t>(n)));
        }
        parser.Finish();
        if (parser.Unreadable() || !parser.Record()) {
            r.problem = parser.Problem();
            found.push_back(std::move(r));
            continue;
        }
        // Taken over under this store's tag: whoever renames first has it.
        if (!owner) owner = Owner(nullptr);
        if (owner) {
            const size_t end = name.size() - kSuffix.size();
            const size_t mark = name.rfind(kOwnerMark, end);
            const std::string stem = name.substr(0, mark == std::string::npos ? end : mark);
            const std::string mine =
                Join(m_folder, stem + kOwnerMark + owner->Tag() + std::string(kSuffix));
            if (RenameNew(path, mine)) {
                r.path = mine;
                taken = true;
            } else if (errno == ENOENT) {
                continue;
            }
        }
        r.readable = true;
        r.record = parser.TakeRecord();
        r.sampleCount = r.record.GetSampleCount();
        r.startText = r.record.GetStartDateTime();
        if (parser.CreatedMicros() > 0) r.createdMicros = parser.CreatedMicros();
        r.damaged = parser.Damaged() || readError != 0;
        r.skipped = parser.Skipped();
        r.problem =
            readError ? ErrorText("it could not be read to its end", readError) : parser.Problem();
        r.journal.reset(new CaptureJournal(owner, UniqueFd(), r.path, true));
        found.push_back(std::move(r));
    }
    if (taken) SyncFolder(m_folder);
    // The locks of instances that ended.
    for (const auto& [tag, isRunning] : running)
        if (!isRunning) unlink(LockPath(m_folder, tag).c_str());
    std::sort(found.begin(), found.end(), [](const RecoveredJournal& a, const RecoveredJournal& b) {
        return a.createdMicros != b.createdMicros ? a.createdMicros < b.createdMicros
                                                  : a.path < b.path;
    });
    return found;
}
