#include "sys/sha256.h"

#include "sys/file_ops.h"
#include "sys/sys_texts.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace vorlane {
namespace {

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// Only a lack of memory makes the library fail.
Status NoMemory() { return Status::Failure(std::string(kNoMemoryForDigest)); }

Result<Context> NewContext()
{
    Context context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return NoMemory();
    return context;
}

Result<std::string> HexDigest(EVP_MD_CTX* context)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1)
        return NoMemory();
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0xf];
    }
    return text;
}

} // namespace

Result<std::string> Sha256Of(std::string_view bytes)
{
    Result<Context> context = NewContext();
    if (!context)
        return context.status();
    if (EVP_DigestUpdate(context->get(), bytes.data(), bytes.size()) != 1)
        return NoMemory();
    return HexDigest(context->get());
}

Result<std::string> Sha256OfDescriptor(int fd)
{
    Result<Context> context = NewContext();
    if (!context)
        return context.status();
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Status::Failure(std::string(kCannotRead) + ": " + ErrnoText(errno));
        }
        if (got == 0)
            return HexDigest(context->get());
        if (EVP_DigestUpdate(context->get(), buffer.data(), static_cast<std::size_t>(got)) != 1)
            return NoMemory();
    }
}

} // namespace vorlane
