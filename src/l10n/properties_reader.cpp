#include "l10n/properties_reader.h"

#include "sys/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace vorlane {

namespace {

constexpr char16_t kEscapeLead = u'\\';
constexpr char16_t kEscapeMark = u'u';
constexpr std::size_t kEscapeDigits = 4;
constexpr char16_t kCommentMark = u'#';
constexpr char16_t kPairSeparator = u'=';
constexpr std::u16string_view kDescriptionKeyPart = u"description";
constexpr std::u16string_view kDescriptionPrefix = u"[G''";
constexpr char16_t kDescriptionEnd = u']';

// Delivers the lines of a properties file one at a time, as a text-mode read
// sees them: CR LF becomes a line end, byte 0x1A ends the input, bytes map
// one to one to characters. The file is read in blocks; a read error ends the
// input like the end of the file does.
class PropertiesLineSource {
public:
    explicit PropertiesLineSource(int fd) : m_fd(fd), m_block(kBlockSize) {}

    // The next line without its line break; false at the end of the input, at
    // a read error and at a line longer than the limit (which ends the input).
    [[nodiscard]] bool Next(WideString& line)
    {
        line.clear();
        while (!m_ended) {
            if (m_at == m_size && !Refill()) {
                m_ended = true;
                break;
            }
            const char* const begin = m_block.data() + m_at;
            const char* const end = m_block.data() + m_size;
            const char* stop = std::find_if(begin, end, [](char c) { return c == '\n' || c == kEndOfInput; });
            Append(line, begin, stop);
            // A line may hold one character more while its last one is a
            // carriage return that the line feed can still remove.
            if (line.size() > kMaxPropertiesLineLength + 1)
                return Overlong();
            if (stop == end) {
                m_at = m_size;
                continue;
            }
            m_at = static_cast<std::size_t>(stop - m_block.data()) + 1;
            if (*stop == kEndOfInput) {
                m_ended = true;
                break;
            }
            if (!line.empty() && line.back() == u'\r')
                line.pop_back();
            return line.size() <= kMaxPropertiesLineLength || Overlong();
        }
        return !line.empty() && (line.size() <= kMaxPropertiesLineLength || Overlong());
    }

private:
    static constexpr char kEndOfInput = 0x1A;
    static constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

    static void Append(WideString& line, const char* begin, const char* end)
    {
        const std::size_t old = line.size();
        line.resize(old + static_cast<std::size_t>(end - begin));
        std::transform(begin, end, line.begin() + static_cast<std::ptrdiff_t>(old),
                       [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    }

    [[nodiscard]] bool Overlong()
    {
        m_ended = true;
        return false;
    }

    [[nodiscard]] bool Refill()
    {
        ssize_t got = 0;
        do
            got = ::read(m_fd, m_block.data(), m_block.size());
        while (got < 0 && errno == EINTR);
        m_at = 0;
        m_size = got > 0 ? static_cast<std::size_t>(got) : 0;
        return m_size > 0;
    }

    int m_fd;
    std::vector<char> m_block;
    std::size_t m_at = 0;
    std::size_t m_size = 0;
    bool m_ended = false;
};

// The text up to its first zero code unit.
std::u16string_view UpToZero(std::u16string_view text) { return text.substr(0, text.find(u'\0')); }

bool StartsWith(std::u16string_view text, std::u16string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// A description text written as [G''...] loses its opening bracket.
WideString ApplyDescriptionRule(const WideString& key, WideString value)
{
    if (key.find(kDescriptionKeyPart) != WideString::npos && StartsWith(value, kDescriptionPrefix) &&
        value.back() == kDescriptionEnd)
        value.erase(0, 1);
    return value;
}

} // namespace

void ReadPropertiesFile(const NarrowString& path, TextTable& table, const PropertiesTrace& trace)
{
    if (path.find('\0') != NarrowString::npos)
        return; // no file has such a name; a cut-off name could open another one
    // Only a regular file has texts; opening without blocking keeps a named
    // pipe in the kit from stalling the program.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return;

    TextTable rawPairs;
    PropertiesLineSource lines(file.get());
    WideString line;
    while (lines.Next(line)) {
        const std::u16string_view text = UpToZero(line);
        if (!text.empty() && text.front() != kCommentMark) {
            const WideString decoded = DecodeUnicodeEscapes(text);
            SplitPairs(rawPairs, UpToZero(decoded), kPairSeparator);
        }
        if (trace)
            trace(WideString(text));
    }

    for (const auto& [rawKey, rawValue] : rawPairs) {
        WideString key = TrimBlanks(rawKey);
        WideString value = ApplyDescriptionRule(key, TrimBlanks(rawValue));
        // Trimming mostly keeps the raw order, so the end is the usual place.
        table.try_emplace(table.end(), std::move(key), std::move(value));
    }
}

WideString DecodeUnicodeEscapes(std::u16string_view line)
{
    WideString decoded;
    decoded.reserve(line.size());
    std::size_t at = 0;
    while (at < line.size()) {
        const bool escape = line[at] == kEscapeLead && at + 1 < line.size() && line[at + 1] == kEscapeMark &&
                            line.size() - (at + 2) >= kEscapeDigits;
        if (escape) {
            const std::u16string_view digits = line.substr(at + 2, kEscapeDigits);
            decoded.push_back(HexQuadValue(digits[0], digits[1], digits[2], digits[3]));
            at += 2 + kEscapeDigits;
        } else {
            decoded.push_back(line[at]);
            ++at;
        }
    }
    return decoded;
}

char16_t HexQuadValue(char16_t c0, char16_t c1, char16_t c2, char16_t c3)
{
    return static_cast<char16_t>(HexDigitValue(c0) * 4096 + HexDigitValue(c1) * 256 + HexDigitValue(c2) * 16 +
                                 HexDigitValue(c3));
}

int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return 0;
}

void SplitPairs(TextTable& pairs, std::u16string_view text, char16_t separator)
{
    // A piece can be read while characters remain; it ends at a separator
    // (consumed) or at the end of the text.
    std::size_t at = 0;
    const auto readPiece = [&] {
        const std::size_t end = std::min(text.find(separator, at), text.size());
        const std::u16string_view piece = text.substr(at, end - at);
        at = end == text.size() ? end : end + 1;
        return piece;
    };
    while (at < text.size()) {
        const std::u16string_view key = readPiece();
        const std::u16string_view value = at < text.size() ? readPiece() : std::u16string_view();
        pairs.try_emplace(WideString(key), value);
    }
}

WideString TrimBlanks(std::u16string_view text)
{
    constexpr std::u16string_view kBlanks = u" \t";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::u16string_view::npos)
        return WideString();
    const std::size_t last = text.find_last_not_of(kBlanks);
    return WideString(text.substr(first, last - first + 1));
}

} // namespace vorlane
