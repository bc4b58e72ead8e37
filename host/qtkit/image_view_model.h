// The host's view model of its image view (type 52): it keeps what the view
// shows, so that the host can read it. A host view-model provider builds it
// with MakeImageViewModel.
#ifndef HOST_QTKIT_IMAGE_VIEW_MODEL_H_
#define HOST_QTKIT_IMAGE_VIEW_MODEL_H_

#include <memory>

#include "framework/view_model/view_model.h"

namespace host {
namespace qtkit {

inline constexpr int kImageViewModelType = 52;
// Action from the image view: {"source": text, "ok": bool, "failure": text}.
inline constexpr int kImageViewActionShown = 1;
// Property: the last shown action's payload.
inline constexpr int kImageViewPropShown = 1;

std::shared_ptr<framework::StatefulViewModel> MakeImageViewModel();

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_IMAGE_VIEW_MODEL_H_
