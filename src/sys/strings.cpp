/*
 * Converts text between UTF-16 and UTF-8 and offers small helpers for lines and paths. Both
 * conversions go through one code point at a time: a decoder reads it from the input and an Append
 * function writes it in the other encoding. Malformed input never stops a conversion, it turns
 * into U+FFFD, so a text that was broken does not come back unchanged. The path helpers treat a
 * name as plain bytes and never convert it.
 */
#include "sys/strings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace vorlane {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The lead byte tells the length and each later byte carries six bits: U+20AC becomes E2 82 AC.
// Surrogates are not checked here, so callers pass only real code points.
void AppendUtf8(NarrowString& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Above U+FFFF the remaining 20 bits are split into two halves of ten: U+1F600 less 0x10000 is
// 0xF600, which gives D83D and DE00.
void AppendUtf16(WideString& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at text[pos]; advances pos past what it used.
// Follows the "maximal subpart" practice: a broken sequence yields one
// replacement and decoding resumes at the first byte that does not fit.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;

    std::size_t length = 0;
    char32_t cp = 0;
    // The range allowed for the next byte. Some leads narrow it for the second byte: E0 and F0 to
    // refuse overlong forms, ED to refuse surrogates, F4 to refuse values above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        // A stray continuation byte, C0, C1 or anything from F5 up: only this one byte is used up.
        return kReplacement;
    }

    for (std::size_t i = 0; i < length; ++i) {
        if (pos >= text.size())
            return kReplacement;
        const auto byte = static_cast<unsigned char>(text[pos]);
        // pos stays on the byte that does not fit, so E2 41 gives U+FFFD and then "A". The lead is
        // already consumed, so the caller's loop still moves on.
        if (byte < low || byte > high || !IsContinuation(byte))
            return kReplacement;
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (byte & 0x3F);
        ++pos;
    }
    return cp;
}

} // namespace

NarrowString WideToNarrow(std::u16string_view wide)
{
    NarrowString out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t unit = wide[i];
        if (IsHighSurrogate(unit) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(wide[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

WideString NarrowToWide(std::string_view narrow)
{
    WideString out;
    // Enough for any input: no sequence gives more UTF-16 units than it has bytes.
    out.reserve(narrow.size());
    std::size_t pos = 0;
    while (pos < narrow.size())
        AppendUtf16(out, DecodeUtf8(narrow, pos));
    return out;
}

void AddTrailingSeparator(NarrowString& path)
{
    if (!path.empty() && path.back() != kPathSeparator)
        path += kPathSeparator;
}

std::vector<std::string_view> TabFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const auto tab = line.find('\t');
        // Without a tab left, npos makes this the whole rest; "a" followed by a tab gives "a" and
        // an empty part. The parts point into the caller's text, which must outlive them.
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

NarrowString OneLine(const WideString& text)
{
    WideString line = text;
    for (char16_t& c : line)
        if (c < 0x20 || c == 0x7F)
            c = u' ';
    return WideToNarrow(line);
}

NarrowString OneLine(std::string_view bytes)
{
    NarrowString line(bytes);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return line;
}

bool FileExists(const NarrowString& path)
{
    // A zero inside the text would make the system see a shorter path.
    if (path.empty() || path.find('\0') != NarrowString::npos)
        return false;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

NarrowString GetCurrentDir()
{
    // Given no buffer, getcwd allocates one of the needed size with malloc, hence free as the
    // deleter.
    const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (!cwd)
        return {};
    NarrowString dir = cwd.get();
    AddTrailingSeparator(dir);
    return dir;
}

} // namespace vorlane
