/*
 * Remembers a variable's value on construction and puts it back on destruction, so a test can
 * change the environment of the process and leave it as it was.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace vorlane::test {

// Sets or clears one environment variable for the life of the guard.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : m_name(name)
    {
        // Copied into a string, because the pointer from getenv may no longer be valid after
        // setenv.
        if (const char* old = std::getenv(name))
            m_saved = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvGuard()
    {
        if (m_saved)
            ::setenv(m_name.c_str(), m_saved->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::string m_name;
    // Without a value if the variable was unset, which differs from set but empty and is undone by
    // unsetenv.
    std::optional<std::string> m_saved;
};

} // namespace vorlane::test
