// Inside the vetting: each format's walk, which fills vetted->size and
// vetted->bytes or refuses with why, and what the walks share.
#ifndef VETTING_FORMAT_VETTING_H_
#define VETTING_FORMAT_VETTING_H_

#include <cstdint>

#include <QByteArray>
#include <QString>

#include "vetting/picture_vetting.h"

namespace vetting {
namespace internal {

using Byte = unsigned char;

inline uint32_t BigEndian32(const Byte* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}
inline int BigEndian16(const Byte* at) { return (at[0] << 8) | at[1]; }
inline int LittleEndian16(const Byte* at) { return at[0] | (at[1] << 8); }

inline bool Refuse(QString* failure, const char* why) {
  if (failure) *failure = QString::fromLatin1(why);
  return false;
}

// Each is given bytes that start with its format's signature.
bool VetPng(const QByteArray& bytes, VettedPicture* vetted, QString* failure);
bool VetJpeg(const QByteArray& bytes, VettedPicture* vetted, QString* failure);
bool VetGif(const QByteArray& bytes, VettedPicture* vetted, QString* failure);

inline constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
inline constexpr qint64 kPngSignatureSize = 8;

}  // namespace internal
}  // namespace vetting

#endif  // VETTING_FORMAT_VETTING_H_
