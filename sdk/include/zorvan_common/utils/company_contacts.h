// The client's company contacts.
#ifndef ZORVAN_COMMON_UTILS_COMPANY_CONTACTS_H_
#define ZORVAN_COMMON_UTILS_COMPANY_CONTACTS_H_

#include <memory>
#include <string>

namespace framework {
struct Context;
}  // namespace framework

namespace zorvan_common {
namespace utils {
namespace company_contacts {

// Starts inviting members into the user's organisation, on behalf of the view
// model whose context is given; `origin` is the page the invitation starts
// from.
void CompanyContactInviteMember(std::shared_ptr<const framework::Context> context,
                                std::string origin);

}  // namespace company_contacts
}  // namespace utils
}  // namespace zorvan_common

#endif  // ZORVAN_COMMON_UTILS_COMPANY_CONTACTS_H_
