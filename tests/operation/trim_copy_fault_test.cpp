// A byte that the copy writes wrong into the new archive is found before the
// new archive takes the archive's name, and the run is undone; in a run into
// a new folder (which needs no digest of the new archive), before the folder
// is named.

#include "kit_fixture.h"
#include "trim_fixture.h"

#include "engine/direct_engine.h"
#include "engine/engine_texts.h"
#include "operation/operation_texts.h"
#include "operation/trim_job.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

struct CopyFault {
    const char* what;
    const char* entry;   // a kept entry
    bool inData;         // else the name in its local header
    const char* message; // part of the failure
};

const CopyFault kCopyFaults[] = {
    {"a byte of a kept entry's data", "LICENSE", true, "entry "},
    {"a byte of a kept entry's local header", "site.xml", false, "does not hold what was copied"},
};

// Where, in bytes that the copy wrote at `from`, the local header naming
// entry begins; npos when it is not among them.
std::size_t HeaderIn(const std::string& bytes, const std::string& entry)
{
    const std::string signature("PK\x03\x04", 4);
    for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1))
        if (bytes.compare(at + 30, entry.size(), entry) == 0 && bytes.size() > at + 30 + entry.size())
            return at;
    return std::string::npos;
}

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(TrimCopyFault, ADamagedByteInTheNewArchiveIsCaughtBeforeItTakesTheNameAndTheRunIsUndone)
{
    for (const bool intoFolder : {false, true})
        for (const CopyFault& fault : kCopyFaults) {
            SCOPED_TRACE(std::string(fault.what) + (intoFolder ? ", into a new folder" : ", in place"));
            KitFixture k;
            ASSERT_TRUE(k.LoadAndSelect({u"Opt.Editor", u"Opt.Tools"}));
            const TreeSnapshot before = SnapshotTree(k.Kit());
            const std::set<std::string> around = NamesIn(k.temp.path());
            bool damaged = false;
            DirectEngineSettings settings;
            settings.afterPiece = [&](int fd, std::uint64_t from, std::uint64_t to) {
                std::string bytes(static_cast<std::size_t>(to - from), '\0');
                ASSERT_EQ(::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(from)),
                          static_cast<ssize_t>(bytes.size()));
                const std::size_t header = HeaderIn(bytes, fault.entry);
                if (header == std::string::npos)
                    return;
                const std::size_t extra =
                    static_cast<unsigned char>(bytes[header + 28]) |
                    (static_cast<std::size_t>(static_cast<unsigned char>(bytes[header + 29])) << 8);
                const std::size_t at =
                    fault.inData ? header + 30 + std::string_view(fault.entry).size() + extra : header + 31;
                char byte = static_cast<char>(bytes[at] ^ 0x01);
                ASSERT_EQ(::pwrite(fd, &byte, 1, static_cast<off_t>(from + at)), 1);
                damaged = true;
            };
            Result<TrimJobInput> input = k.session.MakeJobInput();
            ASSERT_TRUE(input) << input.message();
            const fs::path output = k.temp.path() / "out";
            if (intoFolder)
                input->outputFolder = output.string();
            TrimJob job(std::move(input).value(), std::make_unique<DirectEngine>(settings));
            RecordingObserver observer;
            const TrimJobResult result = std::move(job).Run(observer);

            ASSERT_TRUE(damaged);
            EXPECT_EQ(result.status, JobStatus::Failed);
            const std::string& message = result.outcome.message();
            EXPECT_EQ(message.rfind("Failed at \"" + std::string(kWritingStatus) + "\":\n", 0), 0u) << message;
            EXPECT_NE(message.find("the new archive came out damaged, the archive is whole: "), std::string::npos)
                << message;
            EXPECT_NE(message.find(fault.message), std::string::npos) << message;
            EXPECT_NE(message.find(intoFolder ? kOutputNotMade : kKitLeftAsItWas), std::string::npos) << message;
            EXPECT_EQ(SnapshotTree(k.Kit()), before);
            EXPECT_FALSE(fs::exists(output));
            EXPECT_EQ(NamesIn(k.temp.path()), around) << "a staged folder was left beside the kit";
        }
}

} // namespace
} // namespace vorlane::test
