#include "plan/archive_selection.h"

#include "plan/prefix_deletion.h"
#include "sys/file_ops.h"
#include "sys/sys_texts.h"
#include "sys/unique_fd.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace vorlane {
namespace {

// A data descriptor counted with its signature, CRC and two 32-bit sizes, four bytes each.
constexpr std::uint64_t kDescriptorBytes = 16;

// Letters A-Z as a-z, every other byte as it is: the prefix rule's folding.
std::string Folded(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// Both selections apply the one rule to a file.
void TakeIfSelected(const PrefixMatcher& matcher, const ArchiveFile& file, ArchiveSelection& selection)
{
    if (!matcher.SelectsFile(file.backslashFolders ? ExtractedPath(file) : file.name))
        return;
    selection.entries.push_back(file.name);
    selection.bytes += file.size;
    selection.storedBytes += file.storedBytes;
}

ArchiveFile FileOf(const zip::CentralRecord& record)
{
    ArchiveFile file;
    file.name = NarrowString(record.name); // raw: unzip writes the stored bytes as the file names
    file.backslashFolders = zip::HasBackslashFolders(record);
    file.size = record.uncompressedSize;
    const std::uint64_t descriptor = (record.flags & zip::kFlagDataDescriptor) != 0 ? kDescriptorBytes : 0;
    file.storedBytes = zip::kLocalHeaderSize + record.name.size() + record.compressedSize + descriptor + record.size;
    return file;
}

} // namespace

Result<ArchiveListing> ReadArchiveListing(const NarrowString& path)
{
    const UniqueFd archive(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!archive.valid())
        return Status::Failure(std::string(kCannotRead) + " " + path + ": " + ErrnoText(errno));
    const Result<ZipDirectory> directory = ReadZipDirectory(archive.get());
    if (!directory)
        return Status::Failure(std::string(kCannotRead) + " " + path + ": " + directory.message());
    return ListingOf(*directory);
}

ArchiveListing ListingOf(const ZipDirectory& directory)
{
    ArchiveListing listing;
    listing.archiveBytes = directory.fileSize;
    listing.files.reserve(directory.records.size());
    for (const zip::CentralRecord& record : directory.records)
        listing.files.push_back(FileOf(record));
    return listing;
}

// Without the flag a backslash is an ordinary character of the name and stays.
NarrowString ExtractedPath(const ArchiveFile& file)
{
    NarrowString path = file.name;
    if (file.backslashFolders)
        std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

ArchiveSelection SelectEntries(const ZipDirectory& directory, const std::vector<WideString>& prefixes)
{
    // SelectFiles of ListingOf, without making a file of each entry: a name
    // that the rule does not take as it is stored is passed over, unless it
    // is extracted under another path.
    ArchiveSelection selection;
    const PrefixMatcher matcher(prefixes);
    for (const zip::CentralRecord& record : directory.records)
        if (zip::HasBackslashFolders(record) || matcher.SelectsFile(record.name))
            TakeIfSelected(matcher, FileOf(record), selection);
    std::sort(selection.entries.begin(), selection.entries.end());
    return selection;
}

ArchiveSelection SelectFiles(const std::vector<ArchiveFile>& files, const std::vector<WideString>& prefixes)
{
    ArchiveSelection selection;
    // The matcher behind IsSelectedForDeletion, built once for all entries.
    const PrefixMatcher matcher(prefixes);
    for (const ArchiveFile& file : files)
        TakeIfSelected(matcher, file, selection);
    std::sort(selection.entries.begin(), selection.entries.end());
    return selection;
}

// Files each path under every one of its parts: "App//Lib/a.txt" at index 7 gives ("app", 7),
// ("lib", 7) and ("a.txt", 7), the empty part being skipped.
ArchiveIndex::ArchiveIndex(std::vector<ArchiveFile> files) : m_files(std::move(files))
{
    for (std::size_t index = 0; index < m_files.size(); ++index) {
        const ArchiveFile& file = m_files[index];
        const NarrowString converted = file.backslashFolders ? ExtractedPath(file) : NarrowString();
        // The view points into converted or into m_files, so both must outlive the loop below.
        const std::string_view name = file.backslashFolders ? std::string_view(converted) : file.name;
        std::size_t begin = 0;
        while (begin < name.size()) {
            // With no further slash, find returns npos and min makes it the end of the name; begin
            // then passes the end and the loop stops.
            const std::size_t end = std::min(name.find('/', begin), name.size());
            if (end > begin)
                m_parts.emplace_back(Folded(name.substr(begin, end - begin)), index);
            begin = end + 1;
        }
    }
    std::sort(m_parts.begin(), m_parts.end());
}

// Calls take with the index of each file that has a part beginning with a prefix, until take
// returns false, which ends the walk for all prefixes. One file can come up several times.
template <typename Take>
void ArchiveIndex::ForCandidates(const std::vector<WideString>& prefixes, const Take& take) const
{
    for (const WideString& prefix : prefixes) {
        const std::string wanted = Folded(WideToNarrow(prefix));
        // Index 0 sorts before or level with every pair of the same text, so the search lands on
        // the first match. Parts with a common beginning lie side by side: for "lib" the walk
        // passes "lib" and "lib64" and stops at "log".
        auto part = std::lower_bound(m_parts.begin(), m_parts.end(), std::pair<std::string, std::size_t>(wanted, 0));
        for (; part != m_parts.end() && std::string_view(part->first).substr(0, wanted.size()) == wanted; ++part)
            if (!take(part->second))
                return;
    }
}

ArchiveSelection ArchiveIndex::Select(const std::vector<WideString>& prefixes) const
{
    // Candidates: a part of the path begins with a prefix. The rule decides.
    std::vector<std::size_t> candidates;
    ForCandidates(prefixes, [&candidates](std::size_t index) {
        candidates.push_back(index);
        return true;
    });
    std::sort(candidates.begin(), candidates.end());
    // Under the prefix "lib", "lib/libz.so" comes up twice, once for each part; left in, the
    // duplicate could list the file twice and double its bytes.
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    const PrefixMatcher matcher(prefixes);
    ArchiveSelection selection;
    for (const std::size_t index : candidates)
        TakeIfSelected(matcher, m_files[index], selection);
    std::sort(selection.entries.begin(), selection.entries.end());
    return selection;
}

bool ArchiveIndex::SelectsAny(const std::vector<WideString>& prefixes) const
{
    const PrefixMatcher matcher(prefixes);
    bool any = false;
    // Returning !any ends the walk at the first file the rule accepts, so any keeps that verdict;
    // with no candidates it stays false.
    ForCandidates(prefixes, [&](std::size_t index) {
        any = matcher.SelectsFile(m_files[index].name);
        return !any;
    });
    return any;
}

// An unreadable archive returns its status, so an empty selection means that no file matched.
Result<ArchiveSelection> SelectArchiveEntries(const NarrowString& path, const std::vector<WideString>& prefixes)
{
    Result<ArchiveListing> listing = ReadArchiveListing(path);
    if (!listing)
        return listing.status();
    return SelectFiles(listing->files, prefixes);
}

} // namespace vorlane
