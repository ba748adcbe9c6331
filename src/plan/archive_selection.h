#pragma once

#include "sys/status.h"
#include "sys/strings.h"
#include "zip/zip_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorlane {

// The archive files that deletion prefixes select, read from the archive's
// directory (never expanded): the rule of the deletion in a work folder.
struct ArchiveSelection {
    std::vector<NarrowString> entries; // raw names, sorted
    std::uint64_t bytes = 0;           // their total uncompressed size
    std::uint64_t storedBytes = 0;     // what their records take in the archive (ArchiveFile::storedBytes)
};
Result<ArchiveSelection> SelectArchiveEntries(const NarrowString& archivePath, const std::vector<WideString>& prefixes);

// One entry of an archive as its directory describes it, for planning many
// selections from one reading.
struct ArchiveFile {
    NarrowString name;             // raw bytes, as stored
    std::uint64_t size = 0;        // uncompressed
    std::uint64_t storedBytes = 0; // its local header (without extra field), data, descriptor and central record
    bool backslashFolders = false; // "\\" separates its folders, as unzip extracts it (ExtractedPath)
};

struct ArchiveListing {
    std::vector<ArchiveFile> files; // in directory order
    std::uint64_t archiveBytes = 0; // the archive file's size
};

Result<ArchiveListing> ReadArchiveListing(const NarrowString& archivePath);
// The same of a directory already read.
ArchiveListing ListingOf(const ZipDirectory& directory);

// The path unzip extracts a file to, which the deletion rule applies to: a
// name that an MS-DOS writer stored with "\\" between its folders (and no
// "/") is extracted with "/" there.
NarrowString ExtractedPath(const ArchiveFile& file);

// The files that the prefixes select, by the rule of SelectArchiveEntries.
ArchiveSelection SelectFiles(const std::vector<ArchiveFile>& files, const std::vector<WideString>& prefixes);
// The same of a directory already read.
ArchiveSelection SelectEntries(const ZipDirectory& directory, const std::vector<WideString>& prefixes);

// The files of one archive indexed by the parts of their paths, for many
// selections: a selection looks up only the files that some part of whose
// path begins with a prefix, then applies SelectFiles' rule to those.
class ArchiveIndex {
public:
    explicit ArchiveIndex(std::vector<ArchiveFile> files);

    // What SelectFiles(files, prefixes) gives, found without a walk of all files.
    ArchiveSelection Select(const std::vector<WideString>& prefixes) const;
    // True when Select(prefixes) would hold a file; stops at the first one.
    bool SelectsAny(const std::vector<WideString>& prefixes) const;

private:
    // Calls take(index) for every file some part of whose path begins with a
    // prefix (a file may come more than once), until take returns false.
    template <typename Take>
    void ForCandidates(const std::vector<WideString>& prefixes, const Take& take) const;

    std::vector<ArchiveFile> m_files;
    // Every part of every path, letters A-Z folded, with the file's index; sorted.
    std::vector<std::pair<std::string, std::size_t>> m_parts;
};

} // namespace vorlane
