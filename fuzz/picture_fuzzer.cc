// Any bytes as a picture from outside, through the vetting and, where they
// pass, through the bounded decode each side shows pictures with (the
// module's and the host kit's). What passes holds no more than its bounds,
// what either side decodes from it too, and the two sides decode the same
// size.
#include <QCoreApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/qtkit/local_source.h"
#include "vetting/picture_vetting.h"

namespace {

void CheckDecoded(const QImage& image) {
  if (!image.isNull() && !vetting::PictureSizeWithinBounds(image.size())) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The JPEG and GIF readers are plugins, found through the application.
  new QCoreApplication(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  vetting::VettedPicture picture;
  if (!vetting::VetPicture(bytes, &picture, nullptr)) return 0;
  if (!vetting::PictureSizeWithinBounds(picture.size) || picture.bytes.size() > bytes.size()) {
    abort();
  }
  const QImage host_image = host::qtkit::DecodeImage(bytes, nullptr);
  const QImage module_image = vetting::DecodePicture(bytes);
  CheckDecoded(host_image);
  CheckDecoded(module_image);
  if (host_image.size() != module_image.size()) abort();
  return 0;
}
