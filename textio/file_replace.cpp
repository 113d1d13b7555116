/*
 * Both writers here follow one sequence: begin a platform::Replacement, write to its file, then
 * commit it. A failure to begin or to put the file in place becomes EFCreateError; a failure in
 * another step of the commit becomes EWriteError.
 */
#include "textio/file_replace.h"

#include "textio/errors.h"

namespace korvala {

namespace {

[[noreturn]] void throwCreateError(const std::string& fileName, platform::SystemError error)
{
    throw EFCreateError("Unable to create file \"" + fileName + "\": " + platform::describeError(error));
}

void commitReplacement(platform::Replacement& replacement, const std::string& fileName)
{
    if (const platform::CommitError error = replacement.commit()) {
        if (error.step == platform::CommitError::Step::PuttingInPlace)
            throwCreateError(fileName, error.error);
        throw EWriteError();
    }
}

}  // namespace

void replaceFileContents(const std::string& fileName, const std::function<void(OutputBuffer&)>& writeContents)
{
    platform::Replacement replacement;
    if (const platform::SystemError error = replacement.begin(fileName))
        throwCreateError(fileName, error);
    {
        OutputBuffer out(replacement.file());
        writeContents(out);
        // Must precede the commit, as the buffer may still hold bytes. An exception from
        // writeContents skips both.
        out.flush();
    }
    commitReplacement(replacement, fileName);
}

RecordReplacement::RecordReplacement(const std::string& fileName) : fileName_(fileName), record_(fileName)
{
    if (const platform::SystemError error = replacement_.begin(fileName))
        throwCreateError(fileName, error);
    // The record bears the target's name but writes to the replacement's file, so begin has to
    // succeed first.
    record_.createForWriting(replacement_.file());
}

void RecordReplacement::commit()
{
    // The caller may have closed the record already. If close throws, the commit below is not
    // reached.
    if (record_.state() != TextRecord::State::Closed)
        record_.close();
    commitReplacement(replacement_, fileName_);
}

}  // namespace korvala
