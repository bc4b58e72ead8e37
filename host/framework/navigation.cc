/*
 * Logs page-open requests from module code instead of opening anything. zorvan::OpenWebPage and
 * Navigator::Push each copy their arguments into a record, append it to a process-wide list and
 * notify that list's observers. Host code reads the lists through WebPageOpenings and PagePushes
 * and watches them through the observer functions. ResetNavigation clears the records but keeps
 * the observers.
 */
#include "framework/module/navigator.h"
#include "framework/view_model/view_model.h"
#include "host/base/observer_list.h"
#include "host/framework/navigation_control.h"
#include "zorvan/web_page.h"

namespace host {
namespace {

struct Navigation {
  std::vector<WebPageOpening> openings;
  std::vector<PagePush> pushes;
  ObserverList<WebPageOpening> opening_observers;
  ObserverList<PagePush> push_observers;
};

Navigation& GetNavigation() {
  // Heap-allocated and never freed, like the other host registries.
  static auto* navigation = new Navigation();
  return *navigation;
}

int ContextType(const std::shared_ptr<const framework::Context>& context) {
  // -1 without a context, the same as the records' default.
  return context ? context->view_model_type : -1;
}

// Exists only so that each opening can return a non-null handle.
class RecordedWebPage : public zorvan::WebPageHandle {};

}  // namespace

std::vector<WebPageOpening> WebPageOpenings() {
  return GetNavigation().openings;
}

std::vector<PagePush> PagePushes() { return GetNavigation().pushes; }

int AddWebPageObserver(std::function<void(const WebPageOpening&)> observer) {
  return GetNavigation().opening_observers.Add(std::move(observer));
}

void RemoveWebPageObserver(int observer_id) {
  GetNavigation().opening_observers.Remove(observer_id);
}

int AddPagePushObserver(std::function<void(const PagePush&)> observer) {
  return GetNavigation().push_observers.Add(std::move(observer));
}

void RemovePagePushObserver(int observer_id) {
  GetNavigation().push_observers.Remove(observer_id);
}

void ResetNavigation() {
  GetNavigation().openings.clear();
  GetNavigation().pushes.clear();
}

}  // namespace host

namespace zorvan {

std::shared_ptr<WebPageHandle> OpenWebPage(
    const std::string& url, std::shared_ptr<const framework::Context> context,
    bool flag, const base::variant::Variant* options, NavigateParams&& params) {
  host::WebPageOpening opening;
  opening.url = url;
  opening.context_view_model_type = host::ContextType(context);
  opening.flag = flag;
  // Tells a null pointer apart from a pointer to a null variant; options stays default-constructed
  // when the pointer is null.
  opening.has_options = options != nullptr;
  if (options) opening.options = *options;
  opening.params = std::move(params);
  // Appended before observers run, so an observer that reads WebPageOpenings already sees this
  // opening.
  host::GetNavigation().openings.push_back(opening);
  host::GetNavigation().opening_observers.Notify(opening);
  // A new handle for each call; nothing keeps it.
  return std::make_shared<host::RecordedWebPage>();
}

}  // namespace zorvan

namespace framework {
namespace module {

Navigator::Navigator(std::shared_ptr<const Context> context, PageStack stack)
    : context_(std::move(context)), stack_(stack) {}

Navigator Navigator::Of(std::shared_ptr<const Context> context,
                        PageStack stack) {
  return Navigator(std::move(context), stack);
}

void Navigator::Push(const std::string& address, base::variant::Variant params) {
  host::PagePush push;
  push.address = address;
  // The stack is stored as its integer value.
  push.page_stack = static_cast<int>(stack_);
  push.context_view_model_type = host::ContextType(context_);
  push.params = std::move(params);
  // As with openings: the record is appended first, then observers are told.
  host::GetNavigation().pushes.push_back(push);
  host::GetNavigation().push_observers.Notify(push);
}

}  // namespace module
}  // namespace framework
