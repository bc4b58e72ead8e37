// The host's encodings and digests.
#ifndef UTIL_CRYPTO_H_
#define UTIL_CRYPTO_H_

#include <cstddef>
#include <string>

namespace util {
namespace crypto {

// Standard Base64 alphabet with '=' padding and no line breaks.
std::string Encode64(const std::string& bytes);
std::string Encode64(const char* data, size_t length);
// Lenient, as QByteArray::fromBase64 is: characters outside the alphabet are
// skipped and decoding stops at the first padding; never fails.
std::string Decode64(const std::string& text);
std::string Decode64(const char* text, size_t length);

// The 32 lower-case hexadecimal digits of the MD5 digest of the bytes.
std::string Md5(const char* data, size_t length);
std::string Md5(const std::string& bytes);

}  // namespace crypto
}  // namespace util

#endif  // UTIL_CRYPTO_H_
