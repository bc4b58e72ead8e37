// The host's view model of its image view (type 52): it keeps what the view
// shows, so that the host can read it. The host runtime's view-model
// provider builds it for every view that asks for type 52.
#ifndef HOST_FRAMEWORK_IMAGE_VIEW_MODEL_H_
#define HOST_FRAMEWORK_IMAGE_VIEW_MODEL_H_

#include <memory>

#include "framework/view_model/view_model.h"

namespace host {

inline constexpr int kImageViewModelType = 52;
// Action from the image view: {"source": text, "ok": bool, "failure": text}.
inline constexpr int kImageViewActionShown = 1;
// Property: the last shown action's payload.
inline constexpr int kImageViewPropShown = 1;

std::shared_ptr<framework::StatefulViewModel> MakeImageViewModel();

}  // namespace host

#endif  // HOST_FRAMEWORK_IMAGE_VIEW_MODEL_H_
