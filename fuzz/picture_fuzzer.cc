// Any bytes as a picture from outside, through both copies of the vetting
// (the host kit's and the module's) and, where they pass, through the
// bounded decode each side shows pictures with. The two copies agree on
// every input, what passes holds no more than its bounds, and what is
// decoded from it too.
#include <QCoreApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "advertisements/module/picture_vetting.h"
#include "host/qtkit/local_source.h"
#include "host/qtkit/picture_vetting.h"

namespace {

void CheckDecoded(const QImage& image) {
  if (!image.isNull() && !host::qtkit::PictureSizeWithinBounds(image.size())) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The JPEG and GIF readers are plugins, found through the application.
  new QCoreApplication(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  host::qtkit::VettedPicture host_picture;
  advertisements::VettedPicture module_picture;
  QString host_failure;
  QString module_failure;
  const bool host_passed = host::qtkit::VetPicture(bytes, &host_picture, &host_failure);
  const bool module_passed = advertisements::VetPicture(bytes, &module_picture, &module_failure);
  if (host_passed != module_passed || host_failure != module_failure ||
      host_picture.format != module_picture.format || host_picture.bytes != module_picture.bytes ||
      host_picture.size != module_picture.size) {
    abort();
  }
  if (!host_passed) return 0;
  if (!host::qtkit::PictureSizeWithinBounds(host_picture.size) ||
      host_picture.bytes.size() > bytes.size()) {
    abort();
  }
  const QImage host_image = host::qtkit::DecodeImage(bytes, nullptr);
  const QImage module_image = advertisements::DecodePicture(bytes);
  CheckDecoded(host_image);
  CheckDecoded(module_image);
  if (host_image.size() != module_image.size()) abort();
  return 0;
}
