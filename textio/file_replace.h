#pragma once

#include "platform/replacement.h"
#include "textio/output_buffer.h"
#include "textio/text_record.h"

#include <functional>
#include <string>

namespace korvala {

// Writes the file `fileName` anew with the bytes that `writeContents` puts into
// the buffer, so that a failure never leaves a half-written file: the bytes go
// to a temporary file beside the target, which replaces the target only once
// everything is written, flushed to the disk and closed. The target keeps its permission bits (and,
// for root, its owner); a new file gets 0666 less the umask. A symbolic link
// is followed and the file it points to is replaced. A target that exists but
// is no regular file (a device, a pipe) is written in place.
//
// EFCreateError ("Unable to create file \"<fileName>\": <description>") when
// the target cannot be written or the temporary file cannot be made; the
// target is then untouched. EWriteError when a write, the flush or the close
// fails; the target is then untouched too and the temporary file removed (or,
// when only the flush of the folder after the rename fails, already holds the
// new content). An exception
// from `writeContents` passes through after the same cleanup.
void replaceFileContents(const std::string& fileName, const std::function<void(OutputBuffer&)>& writeContents);

// As replaceFileContents, for a writer of records: the record writes the
// temporary file, and commit() puts it in place once the record is closed.
// A record's error (an I/O error of its own, such as Disk Full) passes
// through; a replacement destroyed uncommitted leaves the target untouched.
class RecordReplacement {
public:
    // EFCreateError where the target cannot be written.
    explicit RecordReplacement(const std::string& fileName);
    // Created for writing.
    TextRecord& record() noexcept { return record_; }
    // Closes the record if it is open, then puts the file in place.
    void commit();

private:
    platform::Replacement replacement_;
    std::string fileName_;
    TextRecord record_;
};

}  // namespace korvala
