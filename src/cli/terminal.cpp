/*
 * Answers whether a descriptor is a terminal and how wide it is, and supplies a stream that
 * discards its output.
 */
#include "cli/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace vorlane::cli {

bool IsTerminal(int fd) { return isatty(fd) == 1; }

std::size_t TerminalColumns(int fd, std::size_t fallback)
{
    // A reported width of 0 counts as unknown and gives the fallback.
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return fallback;
}

std::ostream& NullStream()
{
    class NullBuffer : public std::streambuf {
    protected:
        // not_eof never gives eof, so the stream takes each write as a success.
        int_type overflow(int_type c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    };
    // Static, so the returned reference stays valid; the buffer comes first because the stream
    // points to it.
    static NullBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

} // namespace vorlane::cli
