// Stand-in host: the company-contact invitations the module started, for the
// trace layer, tests and the demo. The stand-in records; it invites nobody.
// UI thread only.
#ifndef HOST_COMMON_COMPANY_CONTACTS_CONTROL_H_
#define HOST_COMMON_COMPANY_CONTACTS_CONTROL_H_

#include <functional>
#include <string>
#include <vector>

namespace host {

// One zorvan_common::utils::company_contacts::CompanyContactInviteMember.
struct ContactInvite {
  // The asking view model's type (its context); -1 without a context.
  int context_view_model_type = -1;
  std::string origin;
};

std::vector<ContactInvite> ContactInvites();

// Observers see each one as it happens; several may watch. Returns the id
// that removes it (0: an empty callback).
int AddContactInviteObserver(std::function<void(const ContactInvite&)> observer);
void RemoveContactInviteObserver(int observer_id);

// Forgets what was recorded; observers stay.
void ResetContactInvites();

}  // namespace host

#endif  // HOST_COMMON_COMPANY_CONTACTS_CONTROL_H_
