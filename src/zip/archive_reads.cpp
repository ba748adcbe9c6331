/*
 * Reads pieces of an archive by offset; Read goes through ReadInto, so a failure in either is
 * remembered.
 */
#include "zip/archive_reads.h"

#include "zip/zip_reader.h"

namespace vorlane {

Result<std::string> ArchiveReads::Read(std::uint64_t offset, std::size_t size)
{
    std::string bytes(size, '\0');
    Result<std::size_t> got = ReadInto(offset, size, bytes.data());
    if (!got)
        return got.status();
    // A read of 100 bytes with 30 left in the file returns 30, without 70 trailing zeros.
    bytes.resize(*got);
    return bytes;
}

Result<std::size_t> ArchiveReads::ReadInto(std::uint64_t offset, std::size_t size, char* into)
{
    std::size_t got = 0;
    if (Status read = ReadFileAt(m_fd, offset, size, into, got); !read) {
        // Nothing resets this, so a later successful read cannot hide the failure.
        m_failed.store(true, std::memory_order_relaxed);
        return read;
    }
    return got;
}

} // namespace vorlane
