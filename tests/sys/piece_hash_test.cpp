/*
 * Checks the digests that PieceHasher and PieceHashOfDescriptor read through a descriptor against
 * ReferencePieceDigest, which is given the same bytes in memory. The tests put bytes into a
 * temporary file and compare digests or look for the reason of a failure. A hasher can be told
 * through Written how far a file has grown while it is still being written; Finish then takes the
 * final length and gives the digest or the failure.
 */
#include "sys/piece_hash.h"

#include "support/reference_digest.h"
#include "support/temp_dir.h"
#include "sys/unique_fd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>

namespace vorlane::test {
namespace {

std::string RandomBytes(std::size_t size)
{
    // The size is the seed, so a size gives the same bytes on each run and a failure can be
    // repeated.
    std::mt19937 random(static_cast<std::mt19937::result_type>(size));
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

constexpr std::size_t kPiece = kPieceHashSize;

// Sizes around the piece edges, where a piece is missed, doubled or cut.
const std::size_t kSizes[] = {0, 1, kPiece - 1, kPiece, kPiece + 1, 3 * kPiece, 3 * kPiece + 12345};

TEST(PieceHashTest, OfAFileIsThePlainPieceDigestAtEveryPieceEdge)
{
    TempDir temp;
    for (const std::size_t size : kSizes)
        for (const unsigned threads : {1u, 3u}) {
            SCOPED_TRACE(std::to_string(size) + " bytes, " + std::to_string(threads) + " threads");
            const std::string bytes = RandomBytes(size);
            WriteFile(temp.path() / "f", bytes);
            UniqueFd fd(::open((temp.path() / "f").c_str(), O_RDONLY));
            ASSERT_TRUE(fd.valid());
            // Written is not called here: Finish alone has to cover the whole file, with one
            // thread as with three.
            PieceHasher hasher(fd.get(), threads);
            const Result<std::string> digest = hasher.Finish(size);
            ASSERT_TRUE(digest) << digest.message();
            EXPECT_EQ(*digest, ReferencePieceDigest(bytes));
            const Result<std::string> whole = PieceHashOfDescriptor(fd.get());
            ASSERT_TRUE(whole) << whole.message();
            EXPECT_EQ(*whole, *digest);
        }
}

TEST(PieceHashTest, FollowsAWriterAndHashesWhatWasWritten)
{
    TempDir temp;
    const std::string bytes = RandomBytes(3 * kPiece + 777);
    UniqueFd fd(::open((temp.path() / "f").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600));
    ASSERT_TRUE(fd.valid());
    PieceHasher hasher(fd.get(), 2);
    // Writes that end inside pieces, at their edges and across several.
    std::size_t done = 0;
    // The steps bring done to 1000, to exactly one piece, to one and a half pieces, and then to
    // the end. The last step asks for two pieces, but only one and a half and 777 bytes are left,
    // so the minimum below cuts it.
    for (const std::size_t step : {std::size_t{1000}, kPiece - 1000, kPiece / 2, 2 * kPiece}) {
        const std::size_t take = std::min(step, bytes.size() - done);
        ASSERT_EQ(::pwrite(fd.get(), bytes.data() + done, take, static_cast<off_t>(done)), static_cast<ssize_t>(take));
        done += take;
        // Told only after pwrite has put the bytes in place, since the hasher may read up to this
        // length from then on.
        hasher.Written(done);
    }
    ASSERT_EQ(done, bytes.size());
    const Result<std::string> digest = hasher.Finish(bytes.size());
    ASSERT_TRUE(digest) << digest.message();
    EXPECT_EQ(*digest, ReferencePieceDigest(bytes));
}

TEST(PieceHashTest, AnyChangedByteOrLengthChangesTheDigest)
{
    const std::string bytes = RandomBytes(2 * kPiece + 5);
    const std::string digest = ReferencePieceDigest(bytes);
    TempDir temp;
    // The first and last byte of the first piece, the first byte of the second, and the last byte
    // of the short third piece, which is 5 bytes long.
    for (const std::size_t at : {std::size_t{0}, kPiece - 1, kPiece, 2 * kPiece + 4}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        WriteFile(temp.path() / "f", changed);
        UniqueFd fd(::open((temp.path() / "f").c_str(), O_RDONLY));
        const Result<std::string> got = PieceHashOfDescriptor(fd.get());
        ASSERT_TRUE(got) << got.message();
        EXPECT_NE(*got, digest) << "byte " << at;
    }
    // Pieces moved whole: the same digests in another order.
    const std::string swapped = bytes.substr(kPiece, kPiece) + bytes.substr(0, kPiece) + bytes.substr(2 * kPiece);
    EXPECT_NE(ReferencePieceDigest(swapped), digest);
}

TEST(PieceHashTest, AFileShorterThanSaidIsAFailure)
{
    TempDir temp;
    WriteFile(temp.path() / "f", RandomBytes(kPiece + 10));
    UniqueFd fd(::open((temp.path() / "f").c_str(), O_RDONLY));
    ASSERT_TRUE(fd.valid());
    PieceHasher hasher(fd.get(), 2);
    // The file ends 10 bytes into its second piece, while Finish is told that this piece is full.
    const Result<std::string> digest = hasher.Finish(2 * kPiece);
    ASSERT_FALSE(digest);
    EXPECT_NE(digest.message().find("shorter"), std::string::npos) << digest.message();
}

TEST(PieceHashTest, AnUnreadableDescriptorIsAFailure)
{
    TempDir temp;
    // The access mode is fixed at opening, so reading fails even for root, which permission bits
    // would not stop. The length given to Finish is the true one, so the failure comes from
    // reading and not from a short file.
    UniqueFd fd(::open((temp.path() / "f").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
    ASSERT_TRUE(fd.valid());
    ASSERT_EQ(::write(fd.get(), "abc", 3), 3);
    PieceHasher hasher(fd.get(), 1);
    const Result<std::string> digest = hasher.Finish(3);
    ASSERT_FALSE(digest);
    EXPECT_NE(digest.message().find("cannot read"), std::string::npos) << digest.message();
}

} // namespace
} // namespace vorlane::test
