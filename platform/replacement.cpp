#include "platform/files.h"
#include "platform/replacement_side.h"

namespace korvala::platform {

Replacement::~Replacement()
{
    abandon();
}

SystemError Replacement::commit(bool& closeFailed)
{
    closeFailed = file_.close() != 0;
    if (closeFailed) {
        abandon();
        return 0;
    }
    if (temporary_.empty())
        return 0;  // written in place
    if (const SystemError error = putInPlace(temporary_, target_, targetExists_)) {
        abandon();
        return error;
    }
    temporary_.clear();
    return 0;
}

void Replacement::abandon() noexcept
{
    (void)file_.close();
    if (!temporary_.empty())
        (void)eraseFile(temporary_);
    temporary_.clear();
}

}  // namespace korvala::platform
