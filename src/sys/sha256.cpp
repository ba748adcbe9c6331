/*
 * Computes SHA-256 digests through OpenSSL's EVP interface, from a buffer, a descriptor or bytes
 * fed in pieces. Both free functions drive one stream: Begin sets up the context, Add feeds it in
 * order, and a single Finish or FinishBytes ends it. A failure at any step is returned in place of
 * a digest.
 */
#include "sys/sha256.h"

#include "sys/file_ops.h"
#include "sys/sys_texts.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace vorlane {

void Sha256Stream::ContextFree::operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }

namespace {

// Only a lack of memory makes the library fail.
Status NoMemory() { return Status::Failure(std::string(kNoMemoryForDigest)); }

} // namespace

Result<Sha256Stream> Sha256Stream::Begin()
{
    Context context(EVP_MD_CTX_new());
    // When the init fails, the owning pointer frees the context on return.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return NoMemory();
    return Sha256Stream(std::move(context));
}

Status Sha256Stream::Add(std::string_view bytes)
{
    if (EVP_DigestUpdate(m_context.get(), bytes.data(), bytes.size()) != 1)
        return NoMemory();
    return Status::Ok();
}

Result<std::string> Sha256Stream::FinishBytes()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context.get(), digest, &length) != 1)
        return NoMemory();
    // The length is passed because a digest may hold zero bytes.
    return std::string(reinterpret_cast<const char*>(digest), length);
}

Result<std::string> Sha256Stream::Finish()
{
    const Result<std::string> digest = FinishBytes();
    if (!digest)
        return digest.status();
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(std::size_t{2} * digest->size());
    for (const char c : *digest) {
        // Where char is signed, a byte from 0x80 up would give a negative index. 0xAF yields 10
        // and 15, so "af".
        const auto byte = static_cast<unsigned char>(c);
        text += kHex[byte >> 4];
        text += kHex[byte & 0xf];
    }
    return text;
}

Result<std::string> Sha256Of(std::string_view bytes)
{
    Result<Sha256Stream> stream = Sha256Stream::Begin();
    if (!stream)
        return stream.status();
    if (Status added = stream->Add(bytes); !added)
        return added;
    return stream->Finish();
}

// Reads in pieces of at most 1 MiB, so memory use doesn't grow with the file. The descriptor stays
// open, for the caller to close.
Result<std::string> Sha256OfDescriptor(int fd)
{
    Result<Sha256Stream> stream = Sha256Stream::Begin();
    if (!stream)
        return stream.status();
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            // A signal came before any byte was read, so reading again skips nothing.
            if (errno == EINTR)
                continue;
            return Status::Failure(std::string(kCannotRead) + ": " + ErrnoText(errno));
        }
        if (got == 0)
            return stream->Finish();
        if (Status added = stream->Add(std::string_view(buffer.data(), static_cast<std::size_t>(got))); !added)
            return added;
    }
}

} // namespace vorlane
