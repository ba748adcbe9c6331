/*
 * Writes, finds and reads back the text record that a removal run leaves beside its backups, and
 * makes the fingerprints held in it. RunRecordText and ParseRunRecord are the two directions of
 * one line format, so a change to a key, a field count or the escaping has to be made in both.
 * WriteRunRecord sends the text through an AtomicFile, and ReadRunRecord checks and loads a file
 * before parsing it. ListRunRecords picks candidates by name and reads each one, and
 * NextRunSequence builds on that list to number the next run.
 */
#include "operation/run_record.h"

#include "engine/engine_texts.h"
#include "manifest/kit.h"
#include "operation/operation_texts.h"
#include "sys/atomic_file.h"
#include "sys/file_ops.h"
#include "sys/folder_listing.h"
#include "sys/piece_hash.h"
#include "sys/sha256.h"
#include "sys/sys_texts.h"
#include "sys/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <optional>

namespace vorlane {
namespace {

// Records of the first form hold whole-file digests only.
constexpr std::string_view kFirstLine = "vorlane run record 2";
// Has the same length as kFirstLine, and ParseRunRecord relies on that when it skips the line.
constexpr std::string_view kFirstFormLine = "vorlane run record 1";
// In front of a piece digest's hex.
constexpr std::string_view kPiecesTag = "pieces:";
// 1,048,576 bytes, which bounds the memory ReadRunRecord sets aside for a file it has not looked
// into yet.
constexpr std::size_t kLongestRecord = 1 << 20;

// Ids and names may hold any character; in the record they stay on one line
// and never hold the field separator.
std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        // The backslash is escaped as well, or a name holding a real backslash followed by n would
        // read back as a line break.
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Undoes Escaped. Gives nullopt for a backslash at the end or before a character that Escaped
// never writes there, so garbled text is refused rather than guessed at.
std::optional<std::string> Unescaped(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash; the loop's own increment then moves past
        // it.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Takes the text only when the number fills it: for "12x" from_chars stops at the x, end is not
// the text's end, and the result is nullopt. Empty text and a value too large for Number are
// refused too.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Gives two tab-separated fields, such as "1024", then "pieces:" and the hex. With the key that
// RunRecordText puts in front they make the three fields ParseRunRecord asks for.
std::string FingerprintText(const FileFingerprint& print)
{
    return std::to_string(print.size) + "\t" + (print.kind == DigestKind::Pieces ? std::string(kPiecesTag) : "") +
           print.sha256;
}

// Takes lower-case hex only. Fingerprints are compared as strings, so one digest must not have two
// spellings.
bool IsSha256Hex(std::string_view text)
{
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Where pieces are not allowed the tag stays on the hash, which then fails the hex test. A record
// of the first form that holds a piece digest is therefore refused, not misread as a whole-file
// one.
std::optional<FileFingerprint> ParseFingerprint(std::string_view size, std::string_view hash, bool piecesAllowed)
{
    const std::optional<std::uint64_t> bytes = ParseNumber<std::uint64_t>(size);
    DigestKind kind = DigestKind::Whole;
    if (piecesAllowed && hash.starts_with(kPiecesTag)) {
        hash.remove_prefix(kPiecesTag.size());
        kind = DigestKind::Pieces;
    }
    if (!bytes || !IsSha256Hex(hash))
        return std::nullopt;
    return FileFingerprint{*bytes, std::string(hash), kind};
}

// Puts the common opening in front of the reason, so that every refusal of ParseRunRecord reads
// alike.
Status Malformed(std::string_view why) { return Status::Failure(std::string(kRunRecordDamaged) + std::string(why)); }

} // namespace

// Strips prefixes one at a time and compares the rest at the end: "Copy of Copy of updateSite.zip"
// gives 2 for the base "updateSite.zip", while the bare base and "Copy of other.zip" both give 0.
std::size_t BackupDepth(std::string_view name, std::string_view base)
{
    std::size_t depth = 0;
    while (name.starts_with(kBackupPrefix)) {
        name.remove_prefix(kBackupPrefix.size());
        ++depth;
    }
    return name == base ? depth : 0;
}

// For "Copy of updateSite.zip" this is ".Copy of updateSite.zip.vorlane-run". ListRunRecords takes
// the name apart again, so the two must agree.
NarrowString RunRecordName(const NarrowString& archiveBackupName)
{
    return "." + archiveBackupName + std::string(kRunRecordSuffix);
}

// The kit folder must end with a separator, since names are appended to it directly. A record that
// cannot be read stays in the list with its failure; only a failed listing fails the whole call.
Result<std::vector<FoundRecord>> ListRunRecords(const NarrowString& kitFolder)
{
    Result<std::vector<NarrowString>> names = ListFolder(kitFolder);
    if (!names)
        return names.status();
    std::vector<FoundRecord> found;
    for (const NarrowString& entry : *names) {
        std::string_view name = entry;
        if (!name.starts_with('.') || !name.ends_with(kRunRecordSuffix))
            continue;
        name.remove_prefix(1);
        name.remove_suffix(kRunRecordSuffix.size());
        // What is left between the dot and the suffix must be the name of an archive backup; other
        // files are passed over without being opened.
        if (BackupDepth(name, NarrowString(kArchiveName)) > 0)
            found.push_back({kitFolder + entry, ReadRunRecord(kitFolder + entry)});
    }
    return found;
}

std::vector<FoundRecord> KitRunRecords(const NarrowString& kitFolder) { return ListRunRecords(kitFolder).value_or({}); }

Result<FileFingerprint> FingerprintOf(const NarrowString& path, DigestKind kind)
{
    // O_NOFOLLOW makes a link at path fail to open, and O_NONBLOCK keeps a FIFO of that name from
    // blocking the open until a writer comes. The regular-file test follows on the descriptor, so
    // it judges the very file that was opened.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.valid())
        return Status::Failure(std::string(kCannotOpen) + " " + path + ": " + ErrnoText(errno));
    return FingerprintOfDescriptor(fd.get(), path, kind);
}

Result<FileFingerprint> FingerprintOfDescriptor(int fd, const NarrowString& path, DigestKind kind)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Status::Failure(std::string(kCannotOpen) + " " + path + ": " + ErrnoText(errno));
    if (!S_ISREG(info.st_mode))
        return Status::Failure(path + std::string(kIsNotRegularFile));
    // The caller may have read from the descriptor already, and the digest has to cover the file
    // from its first byte.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return Status::Failure(std::string(kCannotRead) + " " + path + ": " + ErrnoText(errno));
    Result<std::string> hash = kind == DigestKind::Pieces ? PieceHashOfDescriptor(fd) : Sha256OfDescriptor(fd);
    if (!hash)
        return Status::Failure(path + ": " + hash.message());
    // The kind takes part in the comparison of fingerprints, so a file's whole and piece
    // fingerprints never compare equal. To check a file against a record, ask for the kind the
    // record holds.
    return FileFingerprint{static_cast<std::uint64_t>(info.st_size), std::move(hash).value(), kind};
}

// Writes the second form, with one line for each value. The closing "end" line lets the reader
// tell a whole record from one cut short at a line's end.
std::string RunRecordText(const RunRecord& record)
{
    std::string text = std::string(kFirstLine) + "\n";
    text += "run\t" + std::to_string(record.sequence) + "\n";
    text += "archive-backup\t" + Escaped(record.archiveBackupName) + "\n";
    text += "manifest-backup\t" + Escaped(record.manifestBackupName) + "\n";
    text += "archive-before\t" + FingerprintText(record.archiveBefore) + "\n";
    text += "manifest-before\t" + FingerprintText(record.manifestBefore) + "\n";
    text += "archive-left\t" + FingerprintText(record.archiveLeft) + "\n";
    text += "manifest-left\t" + FingerprintText(record.manifestLeft) + "\n";
    for (const RemovedFeature& feature : record.removed)
        text +=
            "removed\t" + Escaped(WideToNarrow(feature.id)) + "\t" + Escaped(WideToNarrow(feature.displayName)) + "\n";
    text += "end\n";
    return text;
}

// Checks the first line, gathers the values line by line up to "end", then checks that nothing is
// missing. The lines between may come in any order; a repeated single value replaces the earlier
// one, while "removed" lines add up. A missing backup name stays empty, has depth 0 and is refused
// with the foreign names.
Result<RunRecord> ParseRunRecord(std::string_view text)
{
    const bool firstForm = text.starts_with(std::string(kFirstFormLine) + "\n");
    if (!firstForm && !text.starts_with(std::string(kFirstLine) + "\n"))
        return Malformed(kRecordBadStart);
    // Right for both forms, because their first lines are equally long.
    text.remove_prefix(kFirstLine.size() + 1);

    RunRecord record;
    std::optional<FileFingerprint> prints[4];
    static constexpr std::string_view kPrintKeys[4] = {"archive-before", "manifest-before", "archive-left",
                                                       "manifest-left"};
    bool ended = false;
    while (!text.empty() && !ended) {
        // Every line must end with a line break, the "end" line included.
        const auto newline = text.find('\n');
        if (newline == std::string_view::npos)
            return Malformed(kRecordLastLineCut);
        const std::vector<std::string_view> fields = TabFields(text.substr(0, newline));
        text.remove_prefix(newline + 1);
        const std::string_view key = fields.front();
        if (key == "end" && fields.size() == 1) {
            ended = true;
            continue;
        }
        // A known key with the wrong number of fields matches none of these branches and ends as a
        // stray line below.
        if (key == "run" && fields.size() == 2) {
            const std::optional<std::uint64_t> sequence = ParseNumber<std::uint64_t>(fields[1]);
            // Zero is refused here because it stands for "no run line seen" in the check after the
            // loop.
            if (!sequence || *sequence == 0)
                return Malformed(kRecordRunNumberGarbled);
            record.sequence = *sequence;
            continue;
        }
        if ((key == "archive-backup" || key == "manifest-backup") && fields.size() == 2) {
            const std::optional<std::string> name = Unescaped(fields[1]);
            if (!name)
                return Malformed(kRecordBackupNameGarbled);
            (key == "archive-backup" ? record.archiveBackupName : record.manifestBackupName) = *name;
            continue;
        }
        if (key == "removed" && fields.size() == 3) {
            const std::optional<std::string> id = Unescaped(fields[1]);
            const std::optional<std::string> name = Unescaped(fields[2]);
            if (!id || !name)
                return Malformed(kRecordRemovedGarbled);
            record.removed.push_back({NarrowToWide(*id), NarrowToWide(*name)});
            continue;
        }
        bool known = false;
        for (std::size_t i = 0; i < 4; ++i) {
            if (key != kPrintKeys[i] || fields.size() != 3)
                continue;
            prints[i] = ParseFingerprint(fields[1], fields[2], !firstForm);
            if (!prints[i])
                return Malformed(kRecordFingerprintGarbled);
            known = true;
        }
        if (!known)
            return Malformed(std::string(kRecordStrayLine) + std::string(key) + "\"");
    }
    // The loop stops right after "end", so any text still left follows it.
    if (!ended || !text.empty())
        return Malformed(ended ? kRecordAfterEnd : kRecordCutShort);
    // Only these names: a record must never point a restore at any other file.
    if (BackupDepth(record.archiveBackupName, NarrowString(kArchiveName)) == 0 ||
        BackupDepth(record.manifestBackupName, kManifestFileName) == 0)
        return Malformed(kRecordForeignBackups);
    for (const auto& print : prints)
        if (!print)
            return Malformed(kRecordFingerprintMissing);
    if (record.sequence == 0)
        return Malformed(kRecordRunNumberMissing);
    // The indexes follow the order of kPrintKeys; the two must change together.
    record.archiveBefore = *prints[0];
    record.manifestBefore = *prints[1];
    record.archiveLeft = *prints[2];
    record.manifestLeft = *prints[3];
    return record;
}

// The temporary file is made in the kit folder itself, so committing it is a rename within one
// folder. Failures before Commit are reported as NotDone; from there on Commit's own result tells
// whether the record took its place.
StepResult WriteRunRecord(const NarrowString& kitFolder, const RunRecord& record)
{
    const NarrowString path = kitFolder + RunRecordName(record.archiveBackupName);
    Result<AtomicFile> file = AtomicFile::Create(kitFolder, 0644);
    if (!file)
        return StepResult::NotDone(file.status());
    if (Status written = file->Write(RunRecordText(record)); !written)
        return StepResult::NotDone(written);
    return file->Commit(path, CommitMode::Replace);
}

Result<RunRecord> ReadRunRecord(const NarrowString& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0)
        return Status::Failure(std::string(kCannotOpen) + " " + path + ": " + ErrnoText(errno));
    // The size is tested before the buffer is made, so an oversized file costs no memory. A record
    // of exactly kLongestRecord bytes still passes.
    if (!S_ISREG(info.st_mode) || info.st_size > static_cast<off_t>(kLongestRecord))
        return Status::Failure(path + std::string(kNotARunRecord));
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    // A read may return less than asked or be interrupted by a signal, so it repeats until the
    // buffer is full. If the file shrank after fstat, read gives 0 and the buffer is cut to what
    // came.
    while (done < text.size()) {
        const ssize_t n = ::read(fd.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Status::Failure(std::string(kCannotRead) + " " + path + ": " + ErrnoText(errno));
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    Result<RunRecord> record = ParseRunRecord(text);
    if (!record)
        return Status::Failure(path + ": " + record.message());
    return record;
}

// Records numbered 2 and 5 give 6, and a folder without records gives 1. Unreadable records are
// passed over, but a folder that cannot be listed is a failure, since starting again at 1 could
// repeat a number.
Result<std::uint64_t> NextRunSequence(const NarrowString& kitFolder)
{
    Result<std::vector<FoundRecord>> records = ListRunRecords(kitFolder);
    if (!records)
        return records.status();
    std::uint64_t highest = 0;
    for (const FoundRecord& found : *records)
        if (found.record)
            highest = std::max(highest, found.record->sequence);
    return highest + 1;
}

} // namespace vorlane
