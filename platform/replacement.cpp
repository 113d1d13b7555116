#include "platform/replacement.h"

#include "platform/replacement_side.h"

#include <array>
#include <atomic>

namespace korvala::platform {

namespace {

struct InjectedFault {
    std::atomic<bool> armed{false};
    SystemError error;
};

std::array<InjectedFault, 4> injectedFaults;

InjectedFault& faultAt(SaveStep step)
{
    return injectedFaults[static_cast<std::size_t>(step)];
}

// The injected error of `step`, once; otherwise what the system says.
template <typename SystemCall> SystemError run(SaveStep step, SystemCall call)
{
    InjectedFault& fault = faultAt(step);
    if (fault.armed.exchange(false))
        return fault.error;
    return call();
}

}  // namespace

void failNextSaveStep(SaveStep step, SystemError error) noexcept
{
    InjectedFault& fault = faultAt(step);
    fault.error = error;
    fault.armed = true;
}

Replacement::~Replacement()
{
    abandon();
}

CommitError Replacement::commit()
{
    using Step = CommitError::Step;
    if (temporary_.empty()) {
        // Written in place: a device, which has no disk to flush.
        if (const SystemError error = run(SaveStep::CloseFile, [&] { return file_.close(); }))
            return {Step::WritingOut, error};
        return {};
    }
    // In this order only: a rename that reaches the disk before the data can
    // leave an empty file under the target's name after a power cut.
    if (const SystemError error = run(SaveStep::FlushFile, [&] { return file_.flushToDisk(); })) {
        abandon();
        return {Step::WritingOut, error};
    }
    if (const SystemError error = run(SaveStep::CloseFile, [&] { return file_.close(); })) {
        abandon();
        return {Step::WritingOut, error};
    }
    if (const SystemError error =
            run(SaveStep::PutInPlace, [&] { return putInPlace(temporary_, target_, targetExists_); })) {
        abandon();
        return {Step::PuttingInPlace, error};
    }
    temporary_.clear();
    // The content is in place; without this the new name may not survive a
    // power cut, and the user is told so.
    if (const SystemError error = run(SaveStep::FlushFolder, [&] { return flushFolderOf(target_); }))
        return {Step::WritingOut, error};
    return {};
}

void Replacement::abandon() noexcept
{
    (void)file_.close();
    if (!temporary_.empty())
        (void)eraseFile(temporary_);
    temporary_.clear();
}

}  // namespace korvala::platform
