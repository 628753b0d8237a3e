// The errors a handler may end with: the silent stop, and a sound cue that cannot be opened.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The silent stop: ends a handler quietly, nothing is shown.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// A sound file that cannot be opened; the text describes why.
class EMCIDeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws EAbort.
[[noreturn]] void Abort();

}  // namespace platform
