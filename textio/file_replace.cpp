#include "textio/file_replace.h"

#include "platform/replacement.h"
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
        out.flush();
    }
    commitReplacement(replacement, fileName);
}

void replaceFileByRecord(const std::string& fileName, const std::function<void(TextRecord&)>& write)
{
    platform::Replacement replacement;
    if (const platform::SystemError error = replacement.begin(fileName))
        throwCreateError(fileName, error);
    TextRecord record(fileName);
    record.createForWriting(replacement.file());
    write(record);
    if (record.state() != TextRecord::State::Closed)
        record.close();
    commitReplacement(replacement, fileName);
}

}  // namespace korvala
