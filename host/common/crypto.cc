/*
 * Wraps Qt's Base64 and MD5 over raw byte buffers, with each std::string overload passing its data
 * and size to the pointer-and-length version. Bytes turns a null pointer or a zero length into an
 * empty QByteArray, so such input encodes, decodes or hashes as empty.
 */
#include "util/crypto.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace util {
namespace crypto {
namespace {

QByteArray Bytes(const char* data, size_t length) {
  if (!data || length == 0) return QByteArray();
  return QByteArray(data, static_cast<int>(length));
}

std::string ToString(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

std::string Encode64(const char* data, size_t length) {
  return ToString(Bytes(data, length).toBase64());
}

std::string Encode64(const std::string& bytes) {
  return Encode64(bytes.data(), bytes.size());
}

std::string Decode64(const char* text, size_t length) {
  return ToString(QByteArray::fromBase64(Bytes(text, length)));
}

std::string Decode64(const std::string& text) {
  return Decode64(text.data(), text.size());
}

std::string Md5(const char* data, size_t length) {
  return ToString(
      QCryptographicHash::hash(Bytes(data, length), QCryptographicHash::Md5)
          .toHex());
}

std::string Md5(const std::string& bytes) {
  return Md5(bytes.data(), bytes.size());
}

}  // namespace crypto
}  // namespace util
