/*
 * Checks SHA-256 digests, written as lowercase hexadecimal text, for strings in memory, for an
 * open file and for a stream fed in pieces. The table of known digests anchors the string
 * function. The file test then takes that function as its reference, and the stream test reuses
 * one row of the table.
 */
#include "sys/sha256.h"

#include "support/temp_dir.h"
#include "sys/unique_fd.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>

namespace vorlane::test {
namespace {

struct KnownDigest {
    std::string input;
    std::string digest;
};

// The published test vectors, and inputs around the 55/56/64-byte edges where
// the padding takes a second block.
const KnownDigest kKnownDigests[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256Test, GivesTheKnownDigests)
{
    for (const KnownDigest& known : kKnownDigests) {
        const Result<std::string> digest = Sha256Of(known.input);
        ASSERT_TRUE(digest) << digest.message();
        // Only the length is added to a failure, as one input is a million bytes long.
        EXPECT_EQ(*digest, known.digest) << known.input.size() << " bytes";
    }
}

TEST(Sha256Test, FileDigestCoversEveryByteAcrossReadBuffers)
{
    TempDir temp;
    // 3 << 20 is 3,145,728, so with "end" the file has 3,145,731 bytes. A reader that dropped the
    // short last read would give another digest.
    const std::string bytes = std::string(3 << 20, 'a') + "end";
    WriteFile(temp.path() / "f", bytes);
    UniqueFd fd(::open((temp.path() / "f").c_str(), O_RDONLY));
    ASSERT_TRUE(fd.valid());
    const Result<std::string> digest = Sha256OfDescriptor(fd.get());
    ASSERT_TRUE(digest) << digest.message();
    // Three read buffers and a part of one.
    EXPECT_EQ(*digest, *Sha256Of(bytes));
}

TEST(Sha256Test, StreamInPiecesGivesTheDigestOfTheWhole)
{
    // Row 3 is the 112-byte input, so this test depends on the order of the table.
    const KnownDigest& known = kKnownDigests[3];
    // Pieces that end inside, at and across the 64-byte blocks.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{100}}) {
        Result<Sha256Stream> stream = Sha256Stream::Begin();
        ASSERT_TRUE(stream) << stream.message();
        // substr shortens the last piece: with pieces of 100, the calls add 100 bytes and then 12.
        for (std::size_t at = 0; at < known.input.size(); at += piece)
            ASSERT_TRUE(stream->Add(std::string_view(known.input).substr(at, piece)));
        const Result<std::string> digest = stream->Finish();
        ASSERT_TRUE(digest) << digest.message();
        EXPECT_EQ(*digest, known.digest) << "pieces of " << piece;
    }
}

} // namespace
} // namespace vorlane::test
