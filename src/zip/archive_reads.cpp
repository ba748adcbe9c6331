/*
 * Reads into a buffer of the asked size, then cuts it to what arrived; the failure flag is never
 * cleared.
 */
#include "zip/archive_reads.h"

#include "zip/zip_reader.h"

namespace vorlane {

Result<std::string> ArchiveReads::Read(std::uint64_t offset, std::size_t size)
{
    std::string bytes(size, '\0');
    std::size_t got = 0;
    if (Status read = ReadFileAt(m_fd, offset, size, bytes.data(), got); !read) {
        m_failed = true;
        return read;
    }
    bytes.resize(got);
    return bytes;
}

} // namespace vorlane
