#pragma once

#include <optional>
#include <utility>

namespace vorlane {

// The system's error number (errno) that stopped a call.
struct SystemError {
    int code = 0;
};

// A value, or the system's error number that stopped it: for calls whose
// callers act on the kind of failure (a missing entry is often no failure),
// before any text for the user is made.
template <typename T>
class [[nodiscard]] SystemResult {
public:
    SystemResult(T value) : m_value(std::move(value)) {}
    SystemResult(SystemError error) : m_errorCode(error.code) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    int errorCode() const { return m_errorCode; }

    T& operator*() & { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    // Lets go of the value now (an open folder is closed).
    void reset() { m_value.reset(); }

private:
    std::optional<T> m_value;
    int m_errorCode = 0;
};

} // namespace vorlane
