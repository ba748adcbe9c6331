#pragma once

#include "sys/status.h"
#include "sys/step_result.h"
#include "sys/strings.h"
#include "sys/unique_fd.h"

#include <sys/types.h>

#include <string_view>

namespace vorlane {

// Hidden names of files that are being written; only AtomicFile makes them.
// A run killed before it could remove one leaves it for the kit's recovery.
inline constexpr std::string_view kWorkFilePrefix = ".vorlane-tmp-";

// How a finished file takes its name.
enum class CommitMode {
    Replace,   // over whatever is there (a file replaced whole)
    NoReplace, // only while the name is free; EEXIST otherwise
};

// A new file written beside its place and put there in one step, so that the
// name shows the old content or the whole new one, never a part. It is
// unnamed while it is written where the system allows it (a crash then
// leaves nothing), else under a private unique hidden name. Commit syncs the
// content, gives it its name, and syncs the folder; a file never committed
// is removed when the object goes.
class AtomicFile {
public:
    // An empty file with these permission bits in folder (with or without a
    // trailing separator; empty: the current directory).
    static Result<AtomicFile> Create(const NarrowString& folder, mode_t mode);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile() { Discard(); }

    int fd() const { return m_fd.get(); }

    Status Write(std::string_view bytes);
    // Copies the rest of the open file from into this one.
    Status CopyFrom(int from);
    // Makes the content durable now (Commit does it when not done before).
    Status Sync();

    // Puts the file at target, which must be in the file's folder. After
    // NotDone the file is still here and may be committed elsewhere (the
    // next free name after EEXIST); after it happened, it is target's.
    StepResult Commit(const NarrowString& target, CommitMode mode);

    // Removes the file now, unless committed.
    void Discard();

private:
    AtomicFile(NarrowString folder, UniqueFd fd, NarrowString path)
        : m_folder(std::move(folder)), m_fd(std::move(fd)), m_path(std::move(path))
    {
    }
    StepResult Place(const NarrowString& target, CommitMode mode);

    NarrowString m_folder; // with a trailing separator, or empty
    UniqueFd m_fd;
    NarrowString m_path; // its private name; empty while unnamed
    bool m_synced = false;
};

} // namespace vorlane
