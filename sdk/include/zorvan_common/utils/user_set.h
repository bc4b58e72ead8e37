// Watched sets of meeting users: a provider of user records and a set that
// keeps the users a filter accepts.
#ifndef ZORVAN_COMMON_UTILS_USER_SET_H_
#define ZORVAN_COMMON_UTILS_USER_SET_H_

#include <cstddef>
#include <functional>
#include <vector>

#include "base/variant/variant.h"

namespace zorvan_common {
namespace utils {

class UserProvider {
 public:
  virtual ~UserProvider() = default;
  // The users of the meeting the client is in, one record each.
  static UserProvider* InMeetingUsers();
  // The current user records, in the host's order.
  virtual std::vector<base::variant::Variant> Users() const = 0;
};

class UserSet {
 public:
  virtual ~UserSet() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  // The users in the set now; 0 while the set is not started.
  virtual size_t Count() const = 0;
};

// The users of `provider` that `filter` accepts, kept current while started.
class UserIdSet : public UserSet {
 public:
  using Filter = std::function<bool(const base::variant::Variant& user)>;

  UserIdSet(UserProvider* provider, Filter filter);
  ~UserIdSet() override;

  void Start() override;
  void Stop() override;
  size_t Count() const override;

 private:
  UserProvider* provider_;
  Filter filter_;
  bool started_ = false;
};

}  // namespace utils
}  // namespace zorvan_common

#endif  // ZORVAN_COMMON_UTILS_USER_SET_H_
