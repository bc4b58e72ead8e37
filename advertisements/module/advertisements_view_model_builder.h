// Builds the view model of a type and stamps the type into it.
#ifndef ADVERTISEMENTS_MODULE_ADVERTISEMENTS_VIEW_MODEL_BUILDER_H_
#define ADVERTISEMENTS_MODULE_ADVERTISEMENTS_VIEW_MODEL_BUILDER_H_

#include <memory>

#include "framework/view_model/view_model.h"

namespace advertisements {

// A new view model of a known type, null for any other.
framework::StatefulViewModel* CreateViewModelById(int type);
std::shared_ptr<framework::StatefulViewModel> Build(int type);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_ADVERTISEMENTS_VIEW_MODEL_BUILDER_H_
