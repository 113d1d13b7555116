#include "platform/stop_request.h"

#include <atomic>

namespace korvala::platform {

namespace {

// Set from a signal handler: only a lock-free atomic may be touched there.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> request{0};

}  // namespace

int stopRequest() noexcept
{
    return request.load();
}

void requestStop(int signal) noexcept
{
    int none = 0;
    request.compare_exchange_strong(none, signal);
}

void clearStopRequest() noexcept
{
    request.store(0);
}

}  // namespace korvala::platform
