// libFuzzer target: any bytes as an archive. The reader and the rewrite must
// never crash; what the rewrite accepts must read back with the kept entries
// and rewrite to the same bytes; what the reader accepts libzip reads alike,
// and its layout covers every byte of the input.

#include "../zip/libzip_oracle.h"
#include "../zip/rewrite_property.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <stdlib.h>
#include <unistd.h>

namespace {

const std::string& Scratch()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/vorlane-fuzz-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            std::abort();
        return std::string(pattern);
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string broken = vorlane::test::CheckRewriteProperty(bytes, Scratch()) +
                               vorlane::test::DifferenceFromLibzip(bytes) +
                               vorlane::test::CheckLayoutCoversEveryByte(bytes);
    if (!broken.empty()) {
        std::fprintf(stderr, "property broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
