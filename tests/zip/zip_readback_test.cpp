// The new archive is read back as it is written: a byte that the copy gets
// wrong fails the rewrite, naming the entry, and the digest it gives is of the
// file as written.

#include "rewrite_property.h"
#include "support/reference_digest.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"
#include "sys/piece_hash.h"
#include "zip/zip_rewrite.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

bool NamedGone(std::string_view name) { return name.find("gone") != std::string_view::npos; }

std::string Text()
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "row " + std::to_string(i * 7 % 101) + "\n";
    return text;
}

// Removed first, so every kept entry moves: the check must look where the
// entries went, not where they were.
std::string Archive()
{
    return BuildZip({RawEntry::File("gone.txt", Text()).Deflated(), RawEntry::File("stored.txt", Text()),
                     RawEntry::File("deflated.txt", Text()).Deflated(),
                     RawEntry::File("described.txt", Text()).Deflated().WithDescriptor()});
}

// Where the local header that names the entry begins.
std::size_t HeaderOf(const std::string& archive, const std::string& name)
{
    return archive.find(name) - 30; // the first copy of the name follows the header's 30-byte fixed part
}

struct CopyFault {
    const char* label;
    std::function<std::size_t(const std::string&)> byte; // its offset in the archive, in a kept entry
    const char* message;                                 // part of the failure
};

const CopyFault kCopyFaults[] = {
    {"StoredData", [](const std::string& z) { return HeaderOf(z, "stored.txt") + 30 + 10 + 500; },
     "entry 2 (stored.txt) is damaged: its CRC-32 is"},
    {"DeflatedData", [](const std::string& z) { return HeaderOf(z, "deflated.txt") + 30 + 12 + 60; },
     "entry 3 (deflated.txt) is damaged"},
    {"LocalHeaderName", [](const std::string& z) { return HeaderOf(z, "deflated.txt") + 30 + 2; },
     "entry 3 (deflated.txt): the new archive does not hold what was copied: its local header names another entry"},
    {"LocalHeaderSignature", [](const std::string& z) { return HeaderOf(z, "stored.txt"); },
     "entry 2 (stored.txt): the new archive does not hold what was copied"},
    {"LocalHeaderCrc", [](const std::string& z) { return HeaderOf(z, "stored.txt") + 14; }, "another CRC-32"},
    {"DataDescriptor", [](const std::string& z) { return z.find(std::string("PK\x07\x08", 4)) + 5; },
     "entry 4 (described.txt): the new archive does not hold what was copied: its data descriptor"},
};

TEST(CopyFaultTest, ADamagedByteInTheNewArchiveFailsTheRewrite)
{
    const std::string archive = Archive();
    // A run that needs no digest of the new archive reads it back all the same.
    for (const bool hash : {true, false})
        for (const CopyFault& fault : kCopyFaults) {
            SCOPED_TRACE(std::string(fault.label) + (hash ? " hashed" : " not hashed"));
            TempDir dir;
            WriteFile(dir.path() / "in.zip", archive);
            // Where the part lies once the removed entry before it is gone.
            const std::size_t target = fault.byte(archive) - HeaderOf(archive, "stored.txt");
            bool damaged = false;
            RewriteOptions options;
            options.removes = NamedGone;
            options.hash = hash;
            options.afterPiece = [&](int fd, std::uint64_t from, std::uint64_t to) {
                if (target < from || target >= to)
                    return;
                char byte = 0;
                ASSERT_EQ(::pread(fd, &byte, 1, static_cast<off_t>(target)), 1);
                byte = static_cast<char>(byte ^ 0x24);
                ASSERT_EQ(::pwrite(fd, &byte, 1, static_cast<off_t>(target)), 1);
                damaged = true;
            };
            const Result<RewriteFigures> figures =
                RewriteFile((dir.path() / "in.zip").string(), (dir.path() / "out.zip").string(), options);
            ASSERT_TRUE(damaged);
            ASSERT_FALSE(figures.ok());
            EXPECT_EQ(figures.message().rfind("the new archive came out damaged, the archive is whole: ", 0), 0u)
                << figures.message();
            EXPECT_NE(figures.message().find(fault.message), std::string::npos) << figures.message();
        }
}

TEST(CopyFaultTest, DamageThatTheArchiveHoldsItselfIsToldAsTheArchives)
{
    std::string archive = Archive();
    archive[kCopyFaults[0].byte(archive)] ^= 0x24;
    TempDir dir;
    WriteFile(dir.path() / "in.zip", archive);
    RewriteOptions options;
    options.removes = NamedGone;
    const Result<RewriteFigures> figures =
        RewriteFile((dir.path() / "in.zip").string(), (dir.path() / "out.zip").string(), options);
    ASSERT_FALSE(figures.ok());
    EXPECT_EQ(figures.message().rfind("entry 2 (stored.txt) is damaged: its CRC-32 is", 0), 0u) << figures.message();
}

TEST(CopyFaultTest, TheDigestIsOfTheNewArchiveAsWritten)
{
    for (const bool verify : {true, false})
        for (const bool hash : {true, false}) {
            SCOPED_TRACE(std::string(verify ? "verified" : "not verified") + (hash ? ", hashed" : ", not hashed"));
            TempDir dir;
            WriteFile(dir.path() / "in.zip", Archive());
            RewriteOptions options;
            options.removes = NamedGone;
            options.verify = verify;
            options.hash = hash;
            const Result<RewriteFigures> figures =
                RewriteFile((dir.path() / "in.zip").string(), (dir.path() / "out.zip").string(), options);
            ASSERT_TRUE(figures.ok()) << figures.message();
            const std::string written = ReadFile(dir.path() / "out.zip");
            EXPECT_EQ(figures->archiveSize, written.size());
            EXPECT_EQ(figures->pieceDigest, hash ? ReferencePieceDigest(written) : std::string());
            EXPECT_EQ(figures->verified, verify);
            EXPECT_EQ(figures->verification.entriesChecked, verify ? 3u : 0u);
        }
}

TEST(CopyFaultTest, TheDigestCoversEveryPieceOfALargeArchive)
{
    // Stored entries of bytes that do not repeat, so the archive spans several
    // pieces of the digest and the copy's pieces fall across them.
    std::string noise;
    std::uint32_t state = 1;
    for (int i = 0; i < 11 << 20; ++i) {
        state = state * 1664525u + 1013904223u;
        noise += static_cast<char>(state >> 24);
    }
    TempDir dir;
    WriteFile(dir.path() / "in.zip",
              BuildZip({RawEntry::File("gone.bin", noise.substr(0, 1 << 20)), RawEntry::File("a.bin", noise),
                        RawEntry::File("b.bin", noise.substr(12345)).Deflated()}));
    RewriteOptions options;
    options.removes = NamedGone;
    const Result<RewriteFigures> figures =
        RewriteFile((dir.path() / "in.zip").string(), (dir.path() / "out.zip").string(), options);
    ASSERT_TRUE(figures.ok()) << figures.message();
    const std::string written = ReadFile(dir.path() / "out.zip");
    ASSERT_GT(written.size(), std::size_t{5} * kPieceHashSize);
    EXPECT_EQ(figures->pieceDigest, ReferencePieceDigest(written));
}

} // namespace
} // namespace vorlane::test
