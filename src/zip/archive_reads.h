#pragma once

#include "sys/status.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vorlane {

// The reads of one archive while its directory is read. A failed read is
// remembered: it ends the whole reading, and is never taken for a sign that
// another way of reading the file might work.
class ArchiveReads {
public:
    ArchiveReads(int fd, std::uint64_t fileSize) : m_fd(fd), m_fileSize(fileSize) {}

    // Up to size bytes at offset (fewer only at the end of the file).
    Result<std::string> Read(std::uint64_t offset, std::size_t size);
    // The same into a buffer of at least size bytes; how many were read.
    Result<std::size_t> ReadInto(std::uint64_t offset, std::size_t size, char* into);

    bool Failed() const { return m_failed.load(std::memory_order_relaxed); }
    std::uint64_t FileSize() const { return m_fileSize; }

private:
    int m_fd;
    std::uint64_t m_fileSize;
    std::atomic<bool> m_failed{false}; // reads may come from several threads
};

} // namespace vorlane
