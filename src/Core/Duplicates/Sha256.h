#pragma once

// One SHA-256 computation through OpenSSL's EVP interface (which picks the processor's SHA
// instructions where it has them). The context is freed on every path out; a failure of OpenSSL
// makes text() give nothing. One thread at a time per object.

#include "Core/Duplicates/ContentMatcher.h"

#include <openssl/evp.h>

#include <QString>

#include <optional>

namespace qm {

class Sha256 {
public:
    Sha256() : m_ctx(EVP_MD_CTX_new())
    {
        m_ok = m_ctx && EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr) == 1;
    }
    ~Sha256() { EVP_MD_CTX_free(m_ctx); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Takes up where `other` is: what it has taken in so far counts as taken in here.
    void continueFrom(const Sha256& other)
    {
        m_ok = other.m_ok && m_ctx && EVP_MD_CTX_copy_ex(m_ctx, other.m_ctx) == 1;
    }
    void add(const void* data, size_t length)
    {
        if (m_ok && length > 0)
            m_ok = EVP_DigestUpdate(m_ctx, data, length) == 1;
    }
    std::optional<QString> text()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_ctx, digest, &length) != 1)
            return std::nullopt;
        return ContentMatcher::hex(digest, int(length));
    }

private:
    EVP_MD_CTX* m_ctx;
    bool m_ok = false;
};

} // namespace qm
