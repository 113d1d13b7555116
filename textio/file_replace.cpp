#include "textio/file_replace.h"

#include "platform/replacement.h"
#include "textio/errors.h"

namespace korvala {

namespace {

[[noreturn]] void throwCreateError(const std::string& fileName, platform::SystemError error)
{
    throw EFCreateError("Unable to create file \"" + fileName + "\": " + platform::describeError(error));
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
    if (const platform::CommitError error = replacement.commit()) {
        if (error.step == platform::CommitError::Step::PuttingInPlace)
            throwCreateError(fileName, error.error);
        throw EWriteError();
    }
}

}  // namespace korvala
