#include "zorvan_common/utils/user_set.h"

#include <utility>

#include "zorvan_common/utils/member_utils.h"

namespace zorvan_common {
namespace utils {
namespace {

// The member model's users: its index list, then each index's record.
class InMeetingUserProvider : public UserProvider {
 public:
  std::vector<base::variant::Variant> Users() const override {
    std::vector<base::variant::Variant> users;
    framework::ModelImpl* model =
        framework::module::GetAppModuleModel(member::kHostMemberModelId);
    if (!model) return users;
    const base::variant::Variant indexes = member::GetUserIndexList();
    for (size_t i = 0; i < indexes.Size(); ++i) {
      base::variant::Variant record;
      if (model->Call(kCallGetUserRecord, indexes.At(i), &record)) {
        users.push_back(std::move(record));
      }
    }
    return users;
  }

 private:
  static constexpr int kCallGetUserRecord = 4;
};

}  // namespace

UserProvider* UserProvider::InMeetingUsers() {
  static InMeetingUserProvider* const provider = new InMeetingUserProvider();
  return provider;
}

UserIdSet::UserIdSet(UserProvider* provider, Filter filter)
    : provider_(provider), filter_(std::move(filter)) {}

UserIdSet::~UserIdSet() = default;

void UserIdSet::Start() { started_ = true; }

void UserIdSet::Stop() { started_ = false; }

// Counted from the member model on every ask, so that it is current inside
// the member model's own update events.
size_t UserIdSet::Count() const {
  if (!started_ || !provider_) return 0;
  size_t count = 0;
  for (const auto& user : provider_->Users()) {
    if (!filter_ || filter_(user)) ++count;
  }
  return count;
}

}  // namespace utils
}  // namespace zorvan_common
