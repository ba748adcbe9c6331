/*
 * Exercises the run record from both sides: one sample record, filled with awkward values, is
 * written and read back whole, rewritten to the older first line, and then damaged one place at a
 * time. The damage table depends on the sample, since each case searches the sample's text for the
 * piece it replaces, so a changed value there may need a changed case. Fingerprints of a small
 * file and the counting of backup names are checked apart from the sample.
 */
#include "operation/run_record.h"

#include "support/reference_digest.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vorlane::test {
namespace {

const FileFingerprint kPrint{1234, std::string(64, 'a'), DigestKind::Pieces};

RunRecord SampleRecord()
{
    RunRecord record;
    // The text form holds this as "run", a tab and 7; the run number cases search for exactly that
    // line.
    record.sequence = 7;
    record.archiveBackupName = "Copy of Copy of updateSite.zip";
    record.manifestBackupName = "Copy of install.xml";
    record.archiveBefore = {10, std::string(64, '1'), DigestKind::Pieces};
    // The journal's digest of the manifest, as a trim records it.
    record.manifestBefore = {0, std::string(64, '2'), DigestKind::Whole};
    // The size is 2^64 - 1, the largest that 64 bits hold. It has to survive the round trip, while
    // the SizeTooLarge case adds one and must be refused.
    record.archiveLeft = {18446744073709551615u, std::string(64, 'f'), DigestKind::Pieces};
    record.manifestLeft = kPrint;
    // These texts would break a line-based, tab-separated form if written raw. The second name
    // holds a real line break and also a backslash followed by the letter n, which must not read
    // back as the same thing. The last pair is empty on both sides.
    record.removed = {
        {u"Quillon.Help", u"Help"},
        {u"tab\there", u"new\nline and back\\slash \\n"},
        {u"\u00e9t\u00e9", u"\u65e5\u672c"},
        {u"", u""},
    };
    return record;
}

TEST(RunRecordTest, ReadsBackWhatWasWritten)
{
    TempDir temp;
    const RunRecord record = SampleRecord();
    ASSERT_TRUE(WriteRunRecord(temp.folder(), record));
    const Result<RunRecord> read = ReadRunRecord(temp.folder() + RunRecordName(record.archiveBackupName));
    ASSERT_TRUE(read) << read.message();
    EXPECT_EQ(*read, record);
}

TEST(RunRecordTest, TheFingerprintIsTheLengthAndTheDigestOfTheBytes)
{
    TempDir temp;
    WriteFile(temp.path() / "f", "abc");
    const Result<FileFingerprint> whole = FingerprintOf((temp.path() / "f").string(), DigestKind::Whole);
    ASSERT_TRUE(whole) << whole.message();
    // The expected text is the SHA-256 of the three bytes "abc".
    EXPECT_EQ(*whole, (FileFingerprint{3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                                       DigestKind::Whole}));
    // Called without a kind, so this also fixes the default: a piece digest.
    const Result<FileFingerprint> pieces = FingerprintOf((temp.path() / "f").string());
    ASSERT_TRUE(pieces) << pieces.message();
    EXPECT_EQ(*pieces, (FileFingerprint{3, ReferencePieceDigest("abc"), DigestKind::Pieces}));
}

// Records written before piece digests hold whole-file digests only, and
// are read as they always were.
TEST(RunRecordTest, RecordsOfTheFirstFormAreReadWithWholeFileDigests)
{
    RunRecord record = SampleRecord();
    for (FileFingerprint* print :
         {&record.archiveBefore, &record.manifestBefore, &record.archiveLeft, &record.manifestLeft})
        print->kind = DigestKind::Whole;
    // The writer uses form 2 even when all four digests are whole-file ones, so the older form is
    // made by hand. The replaced first line is 20 characters long and its line break stays.
    std::string text = RunRecordText(record);
    ASSERT_EQ(text.rfind("vorlane run record 2\n", 0), 0u);
    text.replace(0, 20, "vorlane run record 1");
    const Result<RunRecord> read = ParseRunRecord(text);
    ASSERT_TRUE(read) << read.message();
    EXPECT_EQ(*read, record);

    // A piece digest in a record of that form is no part of it.
    std::string pieces = RunRecordText(SampleRecord());
    pieces.replace(0, 20, "vorlane run record 1");
    EXPECT_FALSE(ParseRunRecord(pieces));
}

struct Damage {
    std::string name;
    std::string from;
    std::string to;

    friend void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.name; }
};

// Each case changes one piece of a good record; none may be read as a record.
const Damage kDamages[] = {
    {"WrongFirstLine", "vorlane run record 2", "vorlane run record 3"},
    {"UnknownDigestTag", "pieces:", "chunks:"},
    {"DigestTagWithoutDigest", "pieces:" + std::string(64, '1'), "pieces:"},
    {"EndMissing", "end\n", ""},
    {"LastLineCut", "end\n", "end"},
    {"TextAfterTheEnd", "end\n", "end\nremoved\tx\ty\n"},
    {"ArchiveBackupOutsideTheKit", "Copy of Copy of updateSite.zip", "../Copy of updateSite.zip"},
    {"ArchiveBackupWithoutCopyOf", "Copy of Copy of updateSite.zip", "updateSite.zip"},
    {"ManifestBackupOfAnotherFile", "Copy of install.xml", "Copy of install.xml.bak"},
    {"ShortDigest", std::string(64, 'f'), std::string(63, 'f')},
    {"UpperCaseDigest", std::string(64, 'f'), std::string(64, 'F')},
    {"SizeNotANumber", "18446744073709551615", "12x"},
    {"SizeTooLarge", "18446744073709551615", "18446744073709551616"},
    {"FingerprintMissing", "manifest-left", "manifest-gone"},
    {"RunNumberZero", "run\t7\n", "run\t0\n"},
    {"RunNumberMissing", "run\t7\n", ""},
    {"BadEscape", "back\\\\slash", "back\\qslash"},
};

class RunRecordDamageTest : public testing::TestWithParam<Damage> {};

TEST_P(RunRecordDamageTest, IsRefused)
{
    std::string text = RunRecordText(SampleRecord());
    ASSERT_TRUE(ParseRunRecord(text));
    const auto at = text.find(GetParam().from);
    // Without this check a case whose text is no longer in the sample would change nothing.
    ASSERT_NE(at, std::string::npos);
    // Changes the first occurrence only: "pieces:" stands before several digests, and one bad tag
    // must be enough.
    text.replace(at, GetParam().from.size(), GetParam().to);
    const Result<RunRecord> parsed = ParseRunRecord(text);
    EXPECT_FALSE(parsed);
    EXPECT_NE(parsed.message().find("damaged"), std::string::npos) << parsed.message();
}

// GoogleTest needs these names to be unique and made of letters, digits or underscores, so
// Damage::name has to keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, RunRecordDamageTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& testInfo) { return testInfo.param.name; });

TEST(RunRecordTest, BackupDepthCountsTheCopyOfsInFrontOfTheName)
{
    // The prefix counts only when nothing but the exact file name follows the last one: three in
    // front of "updateSite.zip" give 3, but an added ".part" gives 0, as do a small "c" and a lost
    // space.
    const std::pair<std::string, std::size_t> cases[] = {
        {"updateSite.zip", 0},
        {"Copy of updateSite.zip", 1},
        {"Copy of Copy of Copy of updateSite.zip", 3},
        {"Copy of updateSite.zip.part", 0},
        {"copy of updateSite.zip", 0},
        {"Copy ofupdateSite.zip", 0},
        {"Copy of x updateSite.zip", 0},
    };
    for (const auto& [name, depth] : cases)
        EXPECT_EQ(BackupDepth(name, "updateSite.zip"), depth) << name;
}

} // namespace
} // namespace vorlane::test
