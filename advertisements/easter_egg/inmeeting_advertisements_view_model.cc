#include "advertisements/easter_egg/inmeeting_advertisements_view_model.h"

namespace advertisements {

InmeetingAdvertisementsViewModel::InmeetingAdvertisementsViewModel() = default;

InmeetingAdvertisementsViewModel::~InmeetingAdvertisementsViewModel() = default;

}  // namespace advertisements
