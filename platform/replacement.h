#pragma once

#include "platform/errors.h"
#include "platform/files.h"

#include <string>

namespace korvala::platform {

// What went wrong in committing a replacement.
struct CommitError {
    enum class Step {
        None,
        // Flushing or closing the written file, or flushing its folder after
        // the rename: the bytes may not have reached the disk.
        WritingOut,
        // Putting the written file in the target's place.
        PuttingInPlace,
    };
    Step step = Step::None;
    SystemError error;

    explicit operator bool() const noexcept { return step != Step::None; }
};

// A new content for the file `target`, written to a temporary file beside it
// that takes the target's place in one step once complete, so a failure never
// leaves it half-written. The written file reaches the disk before it takes
// the target's name, and the new name reaches the disk after, so that a power
// cut leaves the old content or the new, never an empty or partial file. The
// target keeps its permissions. A target that is a device is written in place.
class Replacement {
public:
    Replacement() = default;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement();  // abandons an uncommitted replacement

    // Fails when a plain create of `target` would (a read-only file, a
    // folder, a missing folder), before anything is made.
    SystemError begin(const std::string& target);
    File& file() noexcept { return file_; }
    // Flushes and closes the file, puts it in place and flushes the folder.
    // Before it is in place, any failure abandons it and leaves the target
    // as it was.
    CommitError commit();
    // Closes and removes the temporary file.
    void abandon() noexcept;

private:
    File file_;
    std::string target_;
    std::string temporary_;  // empty when written in place
    bool targetExists_ = false;
};

// The steps of a save at which a test can make the system fail, so what a
// failing disk does to a save can be tried anywhere. The next time a
// replacement reaches `step`, it fails with `error` without asking the
// system.
enum class SaveStep { FlushFile, CloseFile, PutInPlace, FlushFolder };
void failNextSaveStep(SaveStep step, SystemError error) noexcept;

}  // namespace korvala::platform
