#pragma once

#include "sys/status.h"

#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st; // the crypto library's digest context

namespace vorlane {

// SHA-256 digests as 64 lowercase hex digits, from the system's crypto
// library (which uses the processor's SHA instructions where there are some).

Result<std::string> Sha256Of(std::string_view bytes);

// Of an open file's bytes, read from its current offset to the end.
Result<std::string> Sha256OfDescriptor(int fd);

// A digest made piece by piece, for bytes that arrive over time.
class Sha256Stream {
public:
    static Result<Sha256Stream> Begin();
    Status Add(std::string_view bytes);
    // The digest of everything added, as hex or as its 32 bytes; the stream
    // is done with.
    Result<std::string> Finish();
    Result<std::string> FinishBytes();

private:
    struct ContextFree {
        void operator()(evp_md_ctx_st* context) const;
    };
    using Context = std::unique_ptr<evp_md_ctx_st, ContextFree>;
    explicit Sha256Stream(Context context) : m_context(std::move(context)) {}
    Context m_context;
};

} // namespace vorlane
