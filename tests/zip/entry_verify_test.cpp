// Verification of entries' data against their CRC-32 and sizes, for every
// method this build reads: as a check reads the archive (every damaged entry
// named) and as a copy does (the first damaged entry fails it).

#include "rewrite_property.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"
#include "sys/command_runner.h"
#include "sys/program_lookup.h"
#include "sys/unique_fd.h"
#include "zip/zip_verify.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <random>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// Text that compresses well, and bytes that do not: together they give every
// decoder several pieces of input and output.
std::string Payload(std::size_t size)
{
    std::string bytes;
    std::mt19937 random(7);
    while (bytes.size() < size) {
        bytes += "line " + std::to_string(bytes.size() % 977) + " of a plug-in's class file\n";
        for (int i = 0; i < 24; ++i)
            bytes += static_cast<char>(random() & 0xff);
    }
    bytes.resize(size);
    return bytes;
}

struct Verified {
    Result<ArchiveVerification> check; // as check reads it
    Result<RewriteFigures> copy;       // as a copy that keeps every entry reads it
};

Verified VerifyBytes(const std::string& bytes)
{
    const TempDir dir;
    WriteFile(dir.path() / "in.zip", bytes);
    const UniqueFd archive(::open((dir.path() / "in.zip").c_str(), O_RDONLY | O_CLOEXEC));
    RewriteOptions options;
    options.removes = [](std::string_view) { return false; };
    options.threads = 2;
    return {VerifyArchive(archive.get(), false, 2, {}),
            RewriteFile((dir.path() / "in.zip").string(), (dir.path() / "out.zip").string(), options)};
}

// Where the first entry's data begins: it has no extra field.
std::size_t FirstDataAt(const std::string& name) { return 30 + name.size(); }

enum class Damage { kNone, kCrc, kData, kCut };

struct MethodCase {
    const char* label;
    std::uint16_t method;
    std::size_t size;
    bool lzmaEndMarker;
};

const MethodCase kMethods[] = {
    {"Stored", 0, 300'000, true},
    {"DeflateWhole", 8, 300'000, true},
    // Past what is inflated whole: the stream, as for the other methods.
    {"DeflateStreamed", 8, std::size_t{3} << 20, true},
    {"Bzip2", 12, 700'000, true},

    {"LzmaWithEndMarker", 14, 700'000, true},
    {"LzmaWithoutEndMarker", 14, 700'000, false},
    {"Zstandard", 93, 700'000, true},
    {"SmallBzip2", 12, 1, true},
    {"EmptyZstandard", 93, 0, true},
    {"EmptyLzma", 14, 0, true},
};

const Damage kDamages[] = {Damage::kNone, Damage::kCrc, Damage::kData, Damage::kCut};

const char* DamageName(Damage damage)
{
    switch (damage) {
    case Damage::kNone:
        return "sound";
    case Damage::kCrc:
        return "another CRC-32";
    case Damage::kData:
        return "a changed byte";
    case Damage::kCut:
        return "data cut short";
    }
    return "";
}

// The entry "plugins/a.jar" of this method, damaged so, before a sound one.
std::string ArchiveOf(const MethodCase& c, Damage damage)
{
    const std::string name = "plugins/a.jar";
    const std::string data = Payload(c.size);
    std::string packed = c.method == 0 ? data : CompressedData(data, c.method, c.lzmaEndMarker);
    if (damage == Damage::kCut)
        packed.resize(packed.size() -
                      std::min<std::size_t>(packed.size(), std::max<std::size_t>(1, packed.size() / 3)));
    RawEntry entry = RawEntry::File(name, data).PackedAs(c.method, packed);
    if (c.method == 14 && c.lzmaEndMarker)
        entry.WithFlags(2);
    std::string bytes = BuildZip({entry, RawEntry::File("site.xml", "<site/>")});
    if (damage == Damage::kCrc) {
        const std::uint32_t other = Crc32(data) ^ 0x10u;
        Patch32(bytes, 14, other);
        Patch32(bytes, bytes.find("PK\x01\x02") + 16, other);
    }
    if (damage == Damage::kData)
        bytes[FirstDataAt(name) + packed.size() / 2] ^= 0x24;
    return bytes;
}

TEST(EntryVerification, EveryMethodIsCheckedWhenSoundAndFoundDamagedOtherwise)
{
    for (const MethodCase& c : kMethods)
        for (const Damage damage : kDamages) {
            if (c.size == 0 && damage != Damage::kNone && damage != Damage::kCrc)
                continue; // no data to change or cut
            SCOPED_TRACE(std::string(c.label) + ", " + DamageName(damage));
            const Verified verified = VerifyBytes(ArchiveOf(c, damage));
            ASSERT_TRUE(verified.check.ok()) << verified.check.message();
            const VerifyFindings& findings = verified.check->findings;
            EXPECT_EQ(findings.entriesChecked, 2u);
            EXPECT_TRUE(findings.unverified.empty());
            if (damage == Damage::kNone) {
                EXPECT_TRUE(findings.damaged.empty()) << findings.damaged.front().message;
                ASSERT_TRUE(verified.copy.ok()) << verified.copy.message();
                EXPECT_TRUE(verified.copy->verified);
                EXPECT_EQ(verified.copy->verification.entriesChecked, 2u);
                continue;
            }
            ASSERT_EQ(findings.damaged.size(), 1u);
            EXPECT_EQ(findings.damaged[0].index, 0u);
            const std::string& message = findings.damaged[0].message;
            EXPECT_EQ(message.rfind("entry 1 (plugins/a.jar) is damaged: ", 0), 0u) << message;
            if (damage == Damage::kCrc) {
                EXPECT_NE(message.find("its CRC-32 is "), std::string::npos) << message;
            }
            ASSERT_FALSE(verified.copy.ok());
            EXPECT_EQ(verified.copy.message(), message);
        }
}

// An entry whose data this build cannot read is named with its reason, and
// neither a check nor a copy takes it for damaged.
TEST(EntryVerification, WhatNoLibraryReadsIsListedAsUnverified)
{
    const struct {
        const char* label;
        RawEntry entry;
        const char* reason;
    } cases[] = {
        {"Deflate64", RawEntry::File("a/deflate64.bin", "data").PackedAs(9, "\x01\x02\x03"), "Deflate64"},
        {"PPMd", RawEntry::File("a/ppmd.bin", "data").PackedAs(98, "\x01\x02\x03"), "PPMd"},
        {"Encrypted", RawEntry::File("a/secret.bin", "data").PackedAs(8, std::string(16, 'x')).WithFlags(1),
         "encrypted"},
        {"AesEncrypted", RawEntry::File("a/aes.bin", "data").PackedAs(99, std::string(30, 'x')).WithFlags(1),
         "AES-encrypted"},
        {"UnknownMethod", RawEntry::File("a/odd.bin", "data").PackedAs(77, "\x01"), "method 77"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Verified verified = VerifyBytes(BuildZip({RawEntry::File("site.xml", "<site/>"), c.entry}));
        ASSERT_TRUE(verified.check.ok()) << verified.check.message();
        const std::vector<UnverifiedEntry> expected = {{c.entry.name, c.reason}};
        EXPECT_EQ(verified.check->findings.unverified, expected);
        EXPECT_EQ(verified.check->findings.entriesChecked, 1u);
        EXPECT_TRUE(verified.check->findings.damaged.empty());
        ASSERT_TRUE(verified.copy.ok()) << verified.copy.message();
        EXPECT_EQ(verified.copy->verification.unverified, expected);
    }
}

// A check names every damaged entry, in directory order, a local header
// that disagrees with its central record among them; a copy stops at the
// first.
TEST(EntryVerification, ACheckNamesEveryDamagedEntryAndACopyTheFirst)
{
    const std::string data = Payload(50'000);
    std::vector<RawEntry> entries;
    for (const std::uint16_t method : std::initializer_list<std::uint16_t>{0, 8, 12, 14, 93, 8})
        entries.push_back(RawEntry::File("e" + std::to_string(entries.size() + 1), data).CompressedBy(method));
    std::string bytes = BuildZip(entries);
    // Entries 2, 4 and 5: a byte of their data; entry 6: its local header's name.
    std::vector<std::size_t> local;
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4))
        local.push_back(at);
    ASSERT_EQ(local.size(), 6u);
    for (const std::size_t entry : {1, 3, 4})
        bytes[local[entry] + 40 + 500] ^= 0x5a;
    bytes[local[5] + 30 + 1] = 'X';

    const Verified verified = VerifyBytes(bytes);
    ASSERT_TRUE(verified.check.ok()) << verified.check.message();
    const VerifyFindings& findings = verified.check->findings;
    EXPECT_EQ(findings.entriesChecked, 6u);
    std::vector<std::string> named;
    for (const DamagedEntry& damaged : findings.damaged)
        named.push_back(damaged.message.substr(0, damaged.message.find(')') + 1));
    EXPECT_EQ(named, (std::vector<std::string>{"entry 2 (e2)", "entry 4 (e4)", "entry 5 (e5)", "entry 6 (e6)"}));
    ASSERT_FALSE(verified.copy.ok());
    EXPECT_EQ(verified.copy.message().rfind("entry ", 0), 0u) << verified.copy.message();
}

bool Have(const char* program) { return FindOnPath(program).has_value(); }

// python3's zipfile: the archive, the file to store as plugins/a.jar, the compression.
constexpr const char* kPythonZip = "import sys, zipfile\n"
                                   "with zipfile.ZipFile(sys.argv[1], 'w', getattr(zipfile, sys.argv[3])) as z:\n"
                                   "    z.write(sys.argv[2], 'plugins/a.jar')\n";

// Archives that python3's zipfile and Info-ZIP's zip write: sound ones are
// checked whole, and a changed byte in their compressed data is found.
TEST(EntryVerification, WhatRealWritersCompressIsCheckedAndItsDamageFound)
{
    const struct {
        const char* label;
        const char* program;
        std::vector<std::string> argv; // SITE and ARCHIVE stand for the folder of a.jar and the archive
    } writers[] = {
        {"PythonBzip2", "python3", {"python3", "-c", kPythonZip, "ARCHIVE", "SITE/a.jar", "ZIP_BZIP2"}},
        {"PythonLzma", "python3", {"python3", "-c", kPythonZip, "ARCHIVE", "SITE/a.jar", "ZIP_LZMA"}},
        {"ZipBzip2",
         "zip",
         {"/bin/sh", "-c", "cd \"$1\" && mkdir plugins && cp a.jar plugins/ && zip -q -Z bzip2 \"$2\" plugins/a.jar",
          "sh", "SITE", "ARCHIVE"}},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.label);
        if (!Have(writer.program)) {
            std::cerr << "skipped " << writer.label << ": no " << writer.program << '\n';
            continue;
        }
        const TempDir dir;
        WriteFile(dir.path() / "site/a.jar", Payload(400'000));
        const fs::path archive = dir.path() / "in.zip";
        std::vector<std::string> argv = writer.argv;
        for (std::string& arg : argv)
            if (arg.starts_with("SITE"))
                arg = (dir.path() / "site").string() + arg.substr(4);
            else if (arg == "ARCHIVE")
                arg = archive.string();
        const CommandResult written = RunCommand(argv);
        ASSERT_TRUE(written.Succeeded()) << written.errorOutput;
        std::string bytes = ReadFile(archive);

        const Verified sound = VerifyBytes(bytes);
        ASSERT_TRUE(sound.check.ok()) << sound.check.message();
        EXPECT_EQ(sound.check->findings.entriesChecked, 1u);
        EXPECT_TRUE(sound.check->findings.damaged.empty()) << sound.check->findings.damaged.front().message;
        EXPECT_TRUE(sound.copy.ok()) << sound.copy.message();

        bytes[bytes.size() / 2] ^= 0x24; // inside the compressed data, which is nearly all of the file
        const Verified damaged = VerifyBytes(bytes);
        ASSERT_TRUE(damaged.check.ok()) << damaged.check.message();
        ASSERT_EQ(damaged.check->findings.damaged.size(), 1u);
        EXPECT_EQ(damaged.check->findings.damaged[0].message.rfind("entry 1 (plugins/a.jar) is damaged: ", 0), 0u)
            << damaged.check->findings.damaged[0].message;
        EXPECT_FALSE(damaged.copy.ok());
    }
}

} // namespace
} // namespace vorlane::test
