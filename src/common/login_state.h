#pragma once

#include <cstdint>

namespace brindle {

// Login state of the session owned by the main window.
enum class LoginState : std::uint8_t {
    None = 0,
    LoggingIn = 3,
    Failed = 7,
    LoggedIn = 8,
};

} // namespace brindle
