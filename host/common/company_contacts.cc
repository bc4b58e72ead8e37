/*
 * Records each company-contact invitation the module asks for, with the asking context's view
 * model type (or -1 without a context) and the origin, then tells the invite observers. Nobody is
 * actually invited. No lock guards the record or the observers.
 */
#include "zorvan_common/utils/company_contacts.h"

#include <utility>

#include "framework/view_model/view_model.h"
#include "host/base/observer_list.h"
#include "host/common/company_contacts_control.h"

namespace host {
namespace {

struct Invites {
  std::vector<ContactInvite> recorded;
  ObserverList<ContactInvite> observers;
};

Invites& GetInvites() {
  static auto* invites = new Invites();
  return *invites;
}

}  // namespace

std::vector<ContactInvite> ContactInvites() { return GetInvites().recorded; }

int AddContactInviteObserver(std::function<void(const ContactInvite&)> observer) {
  return GetInvites().observers.Add(std::move(observer));
}

void RemoveContactInviteObserver(int observer_id) {
  GetInvites().observers.Remove(observer_id);
}

// Only the record is cleared; observers added earlier keep hearing later invites.
void ResetContactInvites() { GetInvites().recorded.clear(); }

}  // namespace host

namespace zorvan_common {
namespace utils {
namespace company_contacts {

void CompanyContactInviteMember(std::shared_ptr<const framework::Context> context,
                                std::string origin) {
  host::ContactInvite invite;
  invite.context_view_model_type = context ? context->view_model_type : -1;
  invite.origin = std::move(origin);
  // The invite is copied into the record, so the same value is still available for the notice.
  host::GetInvites().recorded.push_back(invite);
  host::GetInvites().observers.Notify(invite);
}

}  // namespace company_contacts
}  // namespace utils
}  // namespace zorvan_common
