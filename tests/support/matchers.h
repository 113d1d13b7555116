#pragma once

#include "textio/errors.h"

#include <gmock/gmock.h>

namespace korvala::testing {

// Matches a call that throws EInOutError with this code and exact message.
inline auto ioError(int code, const char* message)
{
    using namespace ::testing;
    return Throws<EInOutError>(AllOf(Property(&EInOutError::code, Eq(static_cast<RunTimeCode>(code))),
                                     Property(&EInOutError::message, StrEq(message))));
}

}  // namespace korvala::testing
