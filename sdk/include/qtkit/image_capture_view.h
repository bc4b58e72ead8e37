// Views that can render themselves into an image for the host.
#ifndef QTKIT_IMAGE_CAPTURE_VIEW_H_
#define QTKIT_IMAGE_CAPTURE_VIEW_H_

#include "base/variant/variant.h"

class IImageCaptureView {
 public:
  virtual ~IImageCaptureView() = default;
  virtual bool CaptureViewImage(base::variant::Variant*) { return false; }
  virtual bool AddCaptureToImage(base::variant::Variant*) { return false; }
};

#endif  // QTKIT_IMAGE_CAPTURE_VIEW_H_
