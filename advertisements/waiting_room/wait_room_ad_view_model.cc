#include "advertisements/waiting_room/wait_room_ad_view_model.h"

namespace advertisements {

WaitRoomAdViewModel::WaitRoomAdViewModel() = default;

WaitRoomAdViewModel::~WaitRoomAdViewModel() = default;

void WaitRoomAdViewModel::OnAbilityConfigChanged(
    const zorvansdk::AbilityConfigKey&) {}

}  // namespace advertisements
