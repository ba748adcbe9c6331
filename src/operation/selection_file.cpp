/*
 * Reads and writes the text files that hold a choice of installfeature ids. Reading runs from a
 * path or a descriptor through one bounded read loop into ParseSelection, which judges a line as
 * text before it looks for an id in it. Writing goes the other way: SelectionText builds the whole
 * text in memory, and WriteSelectionFile puts it in place through an AtomicFile. Both directions
 * share IdPart and IsText, so an id is written only if the parser would give the same id back.
 */
#include "operation/selection_file.h"

#include "operation/operation_texts.h"
#include "sys/atomic_file.h"
#include "sys/file_ops.h"
#include "sys/sys_texts.h"
#include "sys/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace vorlane {
namespace {

// Far beyond any kit's installfeatures; stops a wrong file (an archive, a
// device) from being read whole.
constexpr std::size_t kLongestSelection = 16 << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The line without its comment and without the blanks around what is left.
std::string_view IdPart(std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    // A "#" inside a word stays in the id: "a#b" is kept whole, while "a #b" is cut to "a".
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) {
            line = line.substr(0, i);
            break;
        }
    const std::size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    // For "  ab  # note" the cut leaves "  ab  "; first is 2 and the last non-blank is at 3, so
    // the length is 3 - 2 + 1 = 2 and the id is "ab".
    return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

// UTF-8 without control characters other than tabs (and the CR of a CRLF
// line end): what a binary file such as an archive is not.
bool IsText(std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
    // negative, count as below 0x20 and be refused as controls.
    const bool controls = std::any_of(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7F';
    });
    // The way to wide characters and back serves as the UTF-8 check: a line whose bytes come back
    // changed is refused.
    return !controls && WideToNarrow(NarrowToWide(line)) == line;
}

// An id that IdPart gives back unchanged from its own line.
bool ReadsBackAsItself(std::string_view id)
{
    // A line feed within an id fails in IsText as a control character, so one id cannot turn into
    // two lines.
    return !id.empty() && IsText(id) && !id.ends_with('\r') && IdPart(id) == id;
}

} // namespace

Result<std::vector<WideString>> ParseSelection(std::string_view text, const NarrowString& shownName)
{
    // The mark is no control character and no blank, so if left in place it would become part of
    // the first line's id.
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    std::vector<WideString> ids;
    std::set<WideString> seen;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // Blank and comment lines count too, so the number in a failure is the line's place in the
        // file.
        ++lineNumber;
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        // The clamp covers a last line without a line feed. With "a\nb", end is 1 and two
        // characters go; then "b" gives end 1 again, and min(2, 1) removes one, which empties the
        // text and ends the loop.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!IsText(line))
            return Status::Failure(shownName + std::string(kSelectionLine) + std::to_string(lineNumber) +
                                   std::string(kSelectionNotUtf8));
        const std::string_view id = IdPart(line);
        if (id.empty())
            continue;
        WideString wide = NarrowToWide(id);
        // The set only detects repeats; the vector keeps the order of first appearance. The insert
        // copies wide, so it can still be moved afterwards.
        if (seen.insert(wide).second)
            ids.push_back(std::move(wide));
    }
    return ids;
}

// Leaves fd open; closing it is the caller's business.
Result<std::vector<WideString>> ReadSelectionFrom(int fd, const NarrowString& shownName)
{
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        // A pipe may hand over less than a full buffer before its end, so a short read means
        // nothing here; a result of 0 ends the loop.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Status::Failure(std::string(kCannotRead) + " " + shownName + ": " + ErrnoText(errno));
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        // Checked after each append, so memory use passes the limit by at most one buffer. Exactly
        // 16777216 bytes are still accepted.
        if (text.size() > kLongestSelection)
            return Status::Failure(shownName + std::string(kSelectionTooLong));
    }
    return ParseSelection(text, shownName);
}

Result<std::vector<WideString>> ReadSelectionFile(const NarrowString& path)
{
    // Not only regular files: a pipe such as <(grep ...) is a fine source.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return Status::Failure(std::string(kCannotOpen) + " " + path + ": " + ErrnoText(errno));
    return ReadSelectionFrom(fd.get(), path);
}

Result<std::string> SelectionText(std::span<const SelectionEntry> entries)
{
    std::string text = "# Installfeatures to remove, one id a line\n";
    for (const SelectionEntry& entry : entries) {
        const NarrowString id = WideToNarrow(entry.id);
        // One id that cannot be stored fails the whole text, so no shortened selection is
        // returned.
        if (!ReadsBackAsItself(id))
            return Status::Failure(std::string(kIdNotStorable) + OneLine(id) + std::string(kIdNotStorableEnd));
        text += id;
        // The blanks before the "#" are what make the name a comment; without them IdPart would
        // read it as part of the id.
        if (!entry.name.empty())
            text += "  # " + OneLine(WideToNarrow(entry.name));
        text += '\n';
    }
    return text;
}

Status WriteSelectionFile(const NarrowString& path, std::span<const SelectionEntry> entries)
{
    // The text comes first, so a refused id leaves the target and its folder untouched.
    const Result<std::string> text = SelectionText(entries);
    if (!text)
        return text.status();
    struct stat existing {};
    // The mask drops the file type bits that st_mode also carries. When stat fails, for whatever
    // reason, the mode is 0644.
    const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    Result<AtomicFile> file = AtomicFile::Create(FolderOf(path), mode);
    if (!file)
        return Status::Failure(std::string(kCannotCreateBeside) + path + ": " + file.message());
    if (Status written = file->Write(*text); !written)
        return Status::Failure(std::string(kCannotWrite) + " " + path + ": " + written.message());
    return file->Commit(path, CommitMode::Replace).status();
}

} // namespace vorlane
