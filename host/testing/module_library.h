// A module's shared library loaded the way the host loads it: dlopen, then
// its two exported entry points looked up by name.
#ifndef HOST_TESTING_MODULE_LIBRARY_H_
#define HOST_TESTING_MODULE_LIBRARY_H_

#include <string>

namespace host {
namespace testing {

class ModuleLibrary {
 public:
  using EntryPoint = void (*)();

  ModuleLibrary();
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;
  // Closes the library when it is still open.
  ~ModuleLibrary();

  // Loads the library and finds `Activate` and `Deactivate`. On failure
  // nothing stays loaded and error() says why.
  bool Open(const std::string& path);
  // Unloads the library the way a host must: first it ends the singleton
  // scope and runs the UI turns that lets go of what the module's services
  // cancelled, then the host forgets the module's views, everything else it
  // holds that the module made (host::ForgetModuleCallbacks) and its Qt
  // resource files, then it unloads.
  // False (and error()) when the loader refused, when a view of the module
  // was still alive, when what the module left kept leaving more past the
  // sweep's cap, or when, under LeakSanitizer, the leak check run before
  // the unload found lost memory; the check can run again for every cycle.
  bool Close();
  bool is_open() const { return handle_ != nullptr; }

  // Entry points of the open library; calling them on a closed one does
  // nothing.
  void Activate() const;
  void Deactivate() const;

  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  EntryPoint activate_ = nullptr;
  EntryPoint deactivate_ = nullptr;
  // An address in the open library's code, by which its views are known.
  const void* code_ = nullptr;
  std::string error_;
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_MODULE_LIBRARY_H_
